import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The twelve month names of the month pickers in a grid; the chosen month is filled with `accent`, months the
// picker does not allow are greyed and cannot be tapped.
GridLayout {
    id: root

    required property PeriodPickerState picker
    property color accent: AppTheme.primary
    property bool dark: AppTheme.dark
    // The theme's colours in this part's own look.
    readonly property var look: AppTheme.look(dark)

    rowSpacing: 8
    columnSpacing: 8

    Repeater {
        model: root.picker.monthNames
        delegate: Rectangle {
            id: cell
            required property string modelData
            required property int index
            readonly property int month: index + 1
            readonly property bool chosen: root.picker.chosenMonth === month
            readonly property bool allowed: {
                root.picker.year
                return root.picker.monthEnabled(month)
            }
            objectName: "month_" + month
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            radius: AppTheme.controlRadius
            color: chosen ? root.accent : root.look.sunken
            opacity: allowed ? 1 : 0.4
            Label {
                anchors.centerIn: parent
                text: cell.modelData
                font.pixelSize: 14
                font.bold: cell.chosen
                color: cell.chosen ? AppTheme.onAccent : root.look.chipText
            }
            MouseArea {
                anchors.fill: parent
                enabled: cell.allowed
                onClicked: root.picker.choose(cell.month)
            }
        }
    }
}
