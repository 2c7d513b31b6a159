import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A bottom sheet of six year tiles, three a row: the current year (highlighted) and the five before it. A tap on a
// tile closes the sheet at once with 1 January of that year as ISO text; a tap outside closes it without a result.
BottomSheet {
    id: root

    property color accent: AppTheme.primary

    PeriodPickerState { id: picker; bounded: true }

    Item {
        width: parent.width
        height: content.implicitHeight + 24

        ColumnLayout {
            id: content
            x: 24
            width: parent.width - 48
            spacing: 14

            Label {
                objectName: "sheetTitle"
                Layout.fillWidth: true
                text: "اختر السنة"
                font.bold: true
                font.pixelSize: 19
            }
            GridLayout {
                Layout.fillWidth: true
                columns: 3
                rowSpacing: 8
                columnSpacing: 8
                Repeater {
                    model: picker.recentYears
                    delegate: Rectangle {
                        id: tile
                        required property int modelData
                        readonly property bool current: modelData === picker.currentYear
                        objectName: "year_" + modelData
                        Layout.fillWidth: true
                        Layout.preferredHeight: 52
                        radius: AppTheme.controlRadius
                        color: current ? root.accent : root.look.sunken
                        Label {
                            anchors.centerIn: parent
                            text: String(tile.modelData)
                            font.pixelSize: 17
                            font.bold: true
                            color: tile.current ? AppTheme.onAccent : root.look.chipText
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.close(picker.yearDate(tile.modelData))
                        }
                    }
                }
            }
        }
    }
}
