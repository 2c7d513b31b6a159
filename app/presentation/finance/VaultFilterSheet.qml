import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The vault's period: five chips by calendar days, a range of one's own, and, while a period is set, its removal.
// Each choice closes the sheet.
BottomSheet {
    id: root

    property VaultViewState view

    Label {
        x: 20
        width: parent.width - 40
        text: "تصفية حسب التاريخ"
        font.pixelSize: 18
        font.bold: true
        color: AppTheme.text
    }
    Item { width: parent.width; height: 12 }
    Flow {
        x: 20
        width: parent.width - 40
        spacing: 8
        Repeater {
            model: [{key: "today", label: "اليوم"}, {key: "yesterday", label: "أمس"}, {key: "last7", label: "آخر 7 أيام"},
                    {key: "last30", label: "آخر 30 يوم"}, {key: "month", label: "هذا الشهر"}]
            delegate: Rectangle {
                id: chip
                required property var modelData
                readonly property bool active: root.view && root.view.activeChip === modelData.key
                objectName: "vaultChip_" + modelData.key
                width: chipLabel.implicitWidth + 32
                height: 40
                radius: AppTheme.panelRadius
                color: active ? AppTheme.primary : root.look.sunken
                border.color: active ? AppTheme.primary : AppTheme.border
                Label {
                    id: chipLabel
                    anchors.centerIn: parent
                    text: chip.modelData.label
                    font.bold: chip.active
                    color: chip.active ? AppTheme.onAccent : AppTheme.text
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        root.view.choosePeriod(chip.modelData.key)
                        root.close(undefined)
                    }
                }
            }
        }
    }
    Item { width: parent.width; height: 12 }
    ItemDelegate {
        objectName: "customRange"
        width: parent.width
        contentItem: IconText { icon: "\ue916"; text: "تحديد نطاق مخصص"; tone: AppTheme.primary }
        onClicked: {
            root.close(undefined)
            root.view.pickRange()
        }
    }
    ItemDelegate {
        objectName: "clearFilter"
        width: parent.width
        visible: root.view && root.view.periodSet
        contentItem: IconText { icon: "\ue5cd"; text: "إلغاء الفلتر"; tone: AppTheme.error }
        onClicked: {
            root.view.clearPeriod()
            root.close(undefined)
        }
    }
    Item { width: parent.width; height: 16 }
}
