import QtQuick
import QtQuick.Controls.Material
import Zelmora

// The floating bottom bar of a narrow main view: rounded ends, inset from the sides and the bottom, the tabs spread
// evenly, each its icon over its title; the selected one in the primary colour on a tint of it.
Rectangle {
    id: root

    required property var tabs
    required property int currentIndex
    signal selected(int index)

    height: 68
    radius: 34
    color: AppTheme.surface
    border.color: AppTheme.border

    Row {
        id: row
        anchors.fill: parent
        anchors.margins: 8

        Repeater {
            model: root.tabs
            delegate: Item {
                id: tab
                required property var modelData
                required property int index
                readonly property bool current: index === root.currentIndex

                objectName: "barTab" + index
                width: row.width / root.tabs.length
                height: row.height

                Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    anchors.rightMargin: 4
                    radius: height / 2
                    color: AppTheme.primaryTint
                    opacity: tab.current ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 300 } }
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 2
                    MaterialIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        icon: tab.modelData.icon
                        size: 24
                        color: tab.current ? AppTheme.primary : AppTheme.mutedText
                        Behavior on color { ColorAnimation { duration: 300 } }
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tab.modelData.title
                        font.pixelSize: 12
                        font.bold: tab.current
                        color: tab.current ? AppTheme.primary : AppTheme.mutedText
                        Behavior on color { ColorAnimation { duration: 300 } }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.selected(tab.index)
                }
            }
        }
    }
}
