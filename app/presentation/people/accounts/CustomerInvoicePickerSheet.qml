import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The customer's invoices to print together: a tap ticks or unticks one; the footer prints the ticked ones and
// closes the sheet.
BottomSheet {
    id: root

    required property CustomerAccountState account

    maxHeightRatio: 0.75

    RowLayout {
        x: 20
        width: parent.width - 40
        Label { Layout.fillWidth: true; text: "اختيار الفواتير للطباعة"; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
        ToolButton {
            objectName: "closePicker"
            text: "\ue5cd"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            onClicked: root.close(undefined)
        }
    }
    Rectangle { width: parent.width; height: 1; color: AppTheme.border }
    Item {
        width: parent.width
        height: root.height * root.maxHeightRatio - 200
        ListView {
            id: picks
            objectName: "pickerList"
            anchors.fill: parent
            clip: true
            model: root.account.pickerRows
            delegate: ItemDelegate {
                id: pick
                required property int index
                required property string title
                required property string date
                required property string amount
                required property bool returned
                required property bool chosen
                objectName: "pickerRow"
                width: picks.width
                onClicked: root.account.toggleInvoice(pick.index)
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        implicitWidth: 40
                        implicitHeight: 40
                        radius: AppTheme.tileRadius
                        color: pick.chosen ? Qt.alpha(AppTheme.success, 0.15) : Qt.alpha(AppTheme.mutedText, 0.12)
                        MaterialIcon {
                            anchors.centerIn: parent
                            icon: pick.returned ? "\ue166" : "\ue873"
                            size: 22
                            color: pick.chosen ? AppTheme.success : AppTheme.mutedText
                        }
                    }
                    Column {
                        Layout.fillWidth: true
                        Label { text: pick.title; font.bold: pick.chosen; color: AppTheme.text }
                        Label { text: pick.date + " | " + pick.amount; font.pixelSize: 12; color: AppTheme.mutedText }
                    }
                    MaterialIcon {
                        icon: pick.chosen ? "\ue86c" : "\ue836"
                        size: 24
                        color: pick.chosen ? AppTheme.success : AppTheme.mutedText
                    }
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.border }
            }
        }
        Column {
            anchors.centerIn: parent
            visible: picks.count === 0
            spacing: 8
            MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue156"; size: 48; color: AppTheme.mutedText }
            Label { objectName: "noInvoices"; text: "لا توجد فواتير متاحة"; color: AppTheme.mutedText }
        }
    }
    Button {
        objectName: "printChosen"
        x: 20
        width: parent.width - 40
        height: 52
        highlighted: true
        Material.accent: AppTheme.success
        enabled: root.account.anyChosen
        text: root.account.printChosenText
        onClicked: {
            const account = root.account
            root.close(undefined)
            account.printChosen()
        }
    }
    Item { width: 1; height: 16 }
}
