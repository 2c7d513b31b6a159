import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Moves stock of several products from one warehouse to another. The rules (what may be added, merging, the source
// change, the confirmation) are in StockTransferForm.
Page {
    id: root

    signal closeRequested()

    StockTransferForm { id: form }

    background: Rectangle { color: AppTheme.background }

    header: ScreenBar {
        title: "تحويل منتجات بين المخازن"
        onBack: root.closeRequested()
    }

    component Card: Rectangle {
        default property alias content: cardBody.data
        width: parent.width
        height: cardBody.implicitHeight + 32
        radius: AppTheme.cardRadius
        color: AppTheme.card
        border.color: AppTheme.border
        Column { id: cardBody; x: 16; y: 16; width: parent.width - 32; spacing: 10 }
    }
    component Choice: ComboBox {
        property string chosenId
        width: parent.width
        textRole: "name"
        valueRole: "id"
        currentIndex: count > 0 ? indexOfValue(chosenId) : -1
    }
    component Caption: Label { font.bold: true; font.pixelSize: 12; color: AppTheme.mutedText }

    Column {
        objectName: "transferNotice"
        anchors.centerIn: parent
        visible: form.warehouses.count < 2
        spacing: 10
        MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue002"; size: 72; color: AppTheme.warning }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "يتطلب التحويل وجود مخزنين على الأقل"; font.bold: true; font.pixelSize: 17; color: AppTheme.text }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "لديك حالياً مخزن واحد فقط. يرجى إضافة مخزن فرعي آخر للتمكن من التحويل."; color: AppTheme.mutedText }
    }

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 800
        visible: form.warehouses.count >= 2

        Flickable {
            id: scroller
            anchors.fill: parent
            contentHeight: content.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: content
                x: 16
                y: 16
                width: scroller.width - 32
                spacing: 16

                Card {
                    Label { text: "⇄  تحديد جهة التحويل"; font.bold: true; font.pixelSize: 16; color: AppTheme.text }
                    Caption { text: "من مخزن (المصدر) *" }
                    Choice {
                        objectName: "sourceChoice"
                        model: form.warehouses
                        chosenId: form.sourceId
                        onActivated: form.chooseSource(currentValue)
                    }
                    MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue5db"; size: 26; color: AppTheme.brand }
                    Caption { text: "إلى مخزن (المستهدف) *" }
                    Choice {
                        objectName: "targetChoice"
                        model: form.targets
                        chosenId: form.targetId
                        onActivated: form.chooseTarget(currentValue)
                    }
                }

                Card {
                    Label { text: "إضافة أصناف للتحويل"; font.bold: true; font.pixelSize: 16; color: AppTheme.text }
                    Caption { text: "اختر المنتج *" }
                    Choice {
                        objectName: "productChoice"
                        model: form.products
                        chosenId: form.productId
                        onActivated: form.chooseProduct(currentValue)
                    }
                    RowLayout {
                        width: parent.width
                        spacing: 10
                        Column {
                            Layout.fillWidth: true
                            spacing: 4
                            FormField {
                                id: quantity
                                objectName: "transferQuantity"
                                width: parent.width
                                placeholder: "الكمية *"
                                leftToRight: true
                                icon: "\ue3c9"
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
                            }
                            Label {
                                objectName: "availableHint"
                                visible: form.availableText.length > 0
                                text: form.availableText
                                font.bold: true
                                color: AppTheme.success
                            }
                        }
                        Button {
                            objectName: "addLine"
                            Layout.alignment: Qt.AlignTop
                            text: "+  إضافة صنف"
                            highlighted: true
                            Material.background: AppTheme.brand
                            onClicked: if (form.addLine(quantity.text)) quantity.text = ""
                        }
                    }
                }

                Label { objectName: "linesHeading"; text: form.heading; font.bold: true; font.pixelSize: 16; color: AppTheme.text }
                Label {
                    visible: form.lines.count === 0
                    text: "لم يتم إضافة أصناف للتحويل بعد"
                    color: AppTheme.mutedText
                }
                Repeater {
                    model: form.lines
                    delegate: Rectangle {
                        id: line
                        required property int index
                        required property string name
                        required property string quantityText
                        objectName: "transferLine"
                        width: content.width
                        height: 56
                        radius: AppTheme.controlRadius
                        color: AppTheme.card
                        border.color: AppTheme.border
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            anchors.rightMargin: 14
                            spacing: 10
                            MaterialIcon { icon: "\ue1a1"; size: 22; color: AppTheme.brand }
                            Label { Layout.fillWidth: true; text: line.name; elide: Text.ElideRight; font.bold: true; color: AppTheme.text }
                            Label { text: line.quantityText; color: AppTheme.mutedText }
                            ToolButton {
                                objectName: "removeLine"
                                text: "\ue5cd"
                                font.family: AppTheme.iconFont
                                Material.foreground: AppTheme.error
                                onClicked: form.removeLine(line.index)
                            }
                        }
                    }
                }
                Caption { text: "ملاحظات العملية (اختياري)" }
                FormField { id: notes; objectName: "transferNotes"; width: content.width; icon: "\ue873" }
                Button {
                    objectName: "confirmTransfer"
                    width: content.width
                    height: 55
                    enabled: !form.busy
                    highlighted: true
                    Material.background: AppTheme.primary
                    text: "✓  تأكيد وتنفيذ التحويل المخزني"
                    onClicked: form.confirm(notes.text)
                }
            }
        }
    }
}
