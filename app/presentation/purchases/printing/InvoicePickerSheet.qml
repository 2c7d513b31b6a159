import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The supplier's invoices to print together: a tap ticks or unticks one; the footer counts and sums the ticked ones.
// The sheet stays open after printing.
BottomSheet {
    id: root

    required property SupplierAccountState account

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
        height: root.height * root.maxHeightRatio - 230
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
                    spacing: 10
                    CheckBox {
                        objectName: "pickerCheck"
                        // Ticked by the account's choice alone: a click asks the account, which ticks it.
                        checkable: false
                        checked: pick.chosen
                        Material.accent: AppTheme.sky
                        onClicked: root.account.toggleInvoice(pick.index)
                    }
                    Column {
                        Layout.fillWidth: true
                        Label { text: pick.title; font.bold: true; color: AppTheme.text }
                        Label { text: pick.date; font.pixelSize: 12; color: AppTheme.mutedText }
                    }
                    Column {
                        Label { anchors.right: parent.right; text: pick.amount; font.bold: true; color: AppTheme.sky }
                        Label { anchors.right: parent.right; visible: pick.returned; text: "مرتجع"; font.pixelSize: 11; color: AppTheme.error }
                    }
                }
            }
        }
        Label {
            anchors.centerIn: parent
            visible: picks.count === 0
            text: "لا توجد فواتير متاحة"
            color: AppTheme.mutedText
        }
    }
    Rectangle { width: parent.width; height: 1; color: AppTheme.border }
    RowLayout {
        x: 20
        width: parent.width - 40
        height: 80
        Column {
            Layout.fillWidth: true
            Label { objectName: "chosenCount"; text: root.account.chosenText; color: AppTheme.text }
            Label { objectName: "chosenTotal"; text: root.account.chosenTotal; font.bold: true; color: AppTheme.sky }
        }
        Button {
            objectName: "printChosen"
            highlighted: true
            text: "طباعة المختار"
            onClicked: root.account.printChosen()
        }
    }
    Item { width: 1; height: 12 }
}
