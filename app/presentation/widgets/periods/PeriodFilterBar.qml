import QtQuick
import QtQuick.Controls.Material
import Zelmora

// The period chip row of a list, over a PeriodFilterBarState that its screen owns (or any state with the same
// `chips`, `activeChip` and `tap(key)`, as the report screens' ReportPeriodBar): its chips from the right, on a
// second line where the screen is too narrow for one, the active one filled with `accent`. With `markPickers`
// (purchases, expenses) the picker chips carry a small arrow and, when not active, the accent on their border, icon
// and text.
Flow {
    id: root

    required property QtObject bar
    property color accent: AppTheme.primary
    property bool markPickers: false
    property bool dark: AppTheme.dark
    // The theme's colours in this part's own look.
    readonly property var look: AppTheme.look(dark)
    readonly property alias model: chips.model

    spacing: 8

    Repeater {
        id: chips
        model: root.bar.chips

        delegate: Rectangle {
            id: chip
            required property var modelData
            readonly property bool active: root.bar.activeChip === modelData.key
            readonly property bool marked: root.markPickers && modelData.picker && !active
            readonly property color ink: active ? AppTheme.onAccent : marked ? root.accent : root.look.chipText

            objectName: "periodChip_" + modelData.key
            height: 40
            width: row.implicitWidth + 28
            radius: AppTheme.panelRadius
            color: active ? root.accent : root.look.surface
            border.width: active ? 0 : 1
            border.color: marked ? root.accent : root.look.border
            Behavior on color { ColorAnimation { duration: 200 } }

            Row {
                id: row
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon { icon: chip.modelData.icon; size: 18; color: chip.ink }
                Label {
                    text: chip.modelData.label
                    font.pixelSize: 14
                    font.bold: chip.active
                    color: chip.ink
                    anchors.verticalCenter: parent.verticalCenter
                }
                MaterialIcon {
                    visible: root.markPickers && chip.modelData.picker
                    icon: "\ue5c5"
                    size: 18
                    color: chip.ink
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.bar.tap(chip.modelData.key)
            }
        }
    }
}
