import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The review of a quotation being made: the target customer, the validity in days, the lines with their price and
// quantity, the total, and saving.
BottomSheet {
    id: root

    required property QuotationCreateViewState createState
    maxHeightRatio: 0.8

    RowLayout {
        x: 20
        width: parent.width - 40
        Label { text: "بنود عرض السعر"; font.bold: true; font.pixelSize: 18; color: AppTheme.text; Layout.fillWidth: true }
        ToolButton { objectName: "closeReview"; text: "\ue5cd"; font.family: AppTheme.iconFont; font.pixelSize: 22; onClicked: root.close(undefined) }
    }

    ColumnLayout {
        x: 20
        width: parent.width - 40
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            ComboBox {
                id: customer
                objectName: "quotationCustomer"
                Layout.fillWidth: true
                model: root.createState.customerNames
                currentIndex: root.createState.customerIndex
                displayText: currentIndex < 0 ? "العميل المستهدف" : currentText
                onActivated: index => root.createState.chooseCustomer(index)
            }
            ToolButton {
                objectName: "clearCustomer"
                visible: root.createState.customerIndex >= 0
                text: "\ue5cd"
                font.family: AppTheme.iconFont
                onClicked: root.createState.chooseCustomer(-1)
            }
        }
        Label { text: "مدة صلاحية العرض (بالأيام)"; font.pixelSize: 13; color: AppTheme.mutedText }
        FormField {
            objectName: "quotationValidity"
            Layout.fillWidth: true
            placeholder: "مثال: 30"
            icon: "\ue916"
            inputMethodHints: Qt.ImhDigitsOnly
            onEdited: root.createState.setValidityText(text)
        }

        ListView {
            id: lines
            objectName: "quotationLines"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, Math.max(120, root.height * root.maxHeightRatio - 380))
            clip: true
            spacing: 6
            model: root.createState.lines
            delegate: Rectangle {
                id: line
                required property string name
                required property string price
                required property string quantity
                required property int index
                objectName: "quotationLine"
                width: lines.width
                height: 60
                radius: AppTheme.controlRadius
                color: root.look.background
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 8
                    Column {
                        Layout.fillWidth: true
                        Label { width: parent.width; text: line.name; font.bold: true; elide: Text.ElideRight; horizontalAlignment: Text.AlignLeft; color: AppTheme.text }
                        Row {
                            spacing: 4
                            Label { objectName: "linePrice"; text: line.price; color: AppTheme.success }
                            MaterialIcon { icon: "\ue3c9"; size: 14; color: AppTheme.mutedText }
                        }
                        TapHandler { onTapped: root.createState.editPrice(line.index) }
                    }
                    ToolButton { objectName: "lessQuantity"; text: "\ue15b"; font.family: AppTheme.iconFont; onClicked: root.createState.controller.updateQuantity(line.index, -1) }
                    Label { objectName: "lineQuantity"; text: line.quantity; font.bold: true; color: AppTheme.text }
                    ToolButton { objectName: "moreQuantity"; text: "\ue145"; font.family: AppTheme.iconFont; onClicked: root.createState.controller.updateQuantity(line.index, 1) }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Label { text: "الإجمالي النهائي"; font.bold: true; color: AppTheme.text; Layout.fillWidth: true }
            Label { objectName: "reviewTotal"; text: root.createState.totalText; font.bold: true; font.pixelSize: 20; color: AppTheme.success }
        }
        BusyButton {
            objectName: "saveQuotation"
            Layout.fillWidth: true
            text: "حفظ عرض السعر"
            busy: root.createState.saving
            onClicked: root.createState.save()
        }
        Item { Layout.preferredHeight: 8 }
    }
}
