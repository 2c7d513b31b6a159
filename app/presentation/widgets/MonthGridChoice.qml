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
            radius: 12
            color: chosen ? root.accent : (root.dark ? "#0F172A" : "#F1F5F9")
            opacity: allowed ? 1 : 0.4
            Label {
                anchors.centerIn: parent
                text: cell.modelData
                font.pixelSize: 14
                font.bold: cell.chosen
                color: cell.chosen ? "white" : (root.dark ? "#E2E8F0" : "#334155")
            }
            MouseArea {
                anchors.fill: parent
                enabled: cell.allowed
                onClicked: root.picker.choose(cell.month)
            }
        }
    }
}
