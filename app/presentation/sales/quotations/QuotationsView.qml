import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The saved quotations, newest first: each card prints on the roll or on A4, becomes a sale at the point of sale or
// is deleted; a tap opens its details; the floating button opens the create screen.
Page {
    id: root

    signal closeRequested()

    QuotationsViewState { id: quotations }

    background: Rectangle { color: AppTheme.background }

    header: ScreenBar {
        title: "عروض الأسعار"
        onBack: root.closeRequested()
    }

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 1100

        ListView {
            id: list
            objectName: "quotationList"
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            clip: true
            model: quotations.cards
            footer: Item { width: list.width; height: 80 }
            delegate: Rectangle {
                id: card
                required property string invoiceId
                required property string title
                required property string date
                required property string items
                required property string amount
                objectName: "quotationCard"
                width: list.width
                height: cardColumn.implicitHeight + 24
                radius: AppTheme.cardRadius
                color: AppTheme.card
                border.color: AppTheme.border

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: quotations.openDetails(card.invoiceId)
                }

                Column {
                    id: cardColumn
                    x: 14
                    y: 12
                    width: parent.width - 28
                    spacing: 10
                    RowLayout {
                        width: parent.width
                        spacing: 10
                        Rectangle {
                            width: 44; height: 44; radius: AppTheme.controlRadius
                            color: Qt.alpha(AppTheme.violet, 0.12)
                            MaterialIcon { anchors.centerIn: parent; icon: "\ue873"; size: 24; color: AppTheme.violet }
                        }
                        Column {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { objectName: "quotationTitle"; width: parent.width; text: card.title; font.bold: true; horizontalAlignment: Text.AlignLeft; color: AppTheme.text }
                            Label { width: parent.width; text: card.date + "  •  " + card.items; font.pixelSize: 12; horizontalAlignment: Text.AlignLeft; color: AppTheme.mutedText }
                        }
                        Label { objectName: "quotationAmount"; text: card.amount; font.bold: true; font.pixelSize: 16; color: AppTheme.success }
                    }
                    Rectangle { width: parent.width; height: 1; color: AppTheme.border }
                    Flickable {
                        width: parent.width
                        height: 40
                        contentWidth: actions.implicitWidth
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        Row {
                            id: actions
                            spacing: 8
                            Repeater {
                                model: [{name: "thermalQuotation", label: "طباعة حراري", icon: "\ue8ad", colour: AppTheme.warning},
                                        {name: "a4Quotation", label: "طباعة A4", icon: "\ue415", colour: AppTheme.info},
                                        {name: "convertQuotation", label: "تحويل لبيع", icon: "\ue8cc", colour: AppTheme.success},
                                        {name: "deleteQuotation", label: "حذف", icon: "\ue872", colour: AppTheme.error}]
                                delegate: Button {
                                    id: action
                                    required property var modelData
                                    objectName: modelData.name
                                    flat: true
                                    height: 40
                                    Material.foreground: modelData.colour
                                    background: Rectangle { radius: AppTheme.tileRadius; color: Qt.alpha(action.modelData.colour, 0.1) }
                                    contentItem: Row {
                                        spacing: 6
                                        MaterialIcon { anchors.verticalCenter: parent.verticalCenter; icon: action.modelData.icon; size: 18; color: action.modelData.colour }
                                        Label { anchors.verticalCenter: parent.verticalCenter; text: action.modelData.label; font.bold: true; color: action.modelData.colour }
                                    }
                                    onClicked: {
                                        const id = card.invoiceId
                                        if (modelData.name === "thermalQuotation") quotations.printThermal(id)
                                        else if (modelData.name === "a4Quotation") quotations.printA4(id)
                                        else if (modelData.name === "convertQuotation") quotations.convert(id)
                                        else quotations.askDelete(id)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        Column {
            objectName: "noQuotations"
            anchors.centerIn: parent
            visible: quotations.cards.count === 0
            spacing: 10
            MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue873"; size: 72; color: Qt.alpha(AppTheme.primary, 0.4) }
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: "لا توجد عروض أسعار مسجلة"; color: AppTheme.mutedText; font.pixelSize: 15 }
        }
    }

    RoundButton {
        objectName: "newQuotation"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        width: newRow.implicitWidth + 40
        height: 52
        radius: 26
        highlighted: true
        contentItem: Item {
            Row {
                id: newRow
                anchors.centerIn: parent
                spacing: 8
                MaterialIcon { anchors.verticalCenter: parent.verticalCenter; icon: "\ue145"; size: 22; color: AppTheme.onAccent }
                Label { anchors.verticalCenter: parent.verticalCenter; text: "إنشاء عرض جديد"; font.bold: true; color: AppTheme.onAccent }
            }
        }
        onClicked: quotations.create()
    }
}
