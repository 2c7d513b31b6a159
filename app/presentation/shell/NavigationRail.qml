import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The side rail of a wide main view: the bell (and the product's title when extended) at the top, the tabs (icons,
// with their titles when extended), and at the bottom whatever `footer` holds.
Rectangle {
    id: root

    required property var tabs
    required property int currentIndex
    required property bool extended
    required property string unreadBadge
    default property alias footer: footerColumn.data
    signal selected(int index)
    signal bellClicked()

    implicitWidth: extended ? 220 : 80
    color: AppTheme.surface

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 8

        RowLayout {
            Layout.alignment: root.extended ? Qt.AlignLeft : Qt.AlignHCenter
            Layout.leftMargin: root.extended ? 12 : 0
            spacing: 6
            NotificationBell {
                objectName: "railBell"
                badge: root.unreadBadge
                onClicked: root.bellClicked()
            }
            Label {
                objectName: "railTitle"
                visible: root.extended
                text: "Zelmora Pro"
                font.bold: true
                font.pixelSize: 18
                color: AppTheme.primary
            }
        }

        Item { Layout.preferredHeight: 12 }

        Repeater {
            model: root.tabs
            delegate: Item {
                id: destination
                required property var modelData
                required property int index
                readonly property bool current: index === root.currentIndex

                objectName: "railTab" + index
                Layout.fillWidth: true
                Layout.preferredHeight: root.extended ? 52 : 64

                Rectangle {
                    id: indicator
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: root.extended ? 0 : 4
                    width: root.extended ? parent.width - 24 : 56
                    height: root.extended ? parent.height : 32
                    radius: height / 2
                    color: AppTheme.primaryTint
                    opacity: destination.current ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 300 } }
                }
                Row {
                    anchors.verticalCenter: indicator.verticalCenter
                    // Mirrored with the layout: from the reading start when extended.
                    anchors.left: root.extended ? parent.left : undefined
                    anchors.leftMargin: 28
                    anchors.horizontalCenter: root.extended ? undefined : parent.horizontalCenter
                    spacing: 14
                    MaterialIcon {
                        icon: destination.modelData.icon
                        size: 24
                        color: destination.current ? AppTheme.primary : AppTheme.mutedText
                    }
                    Label {
                        objectName: "railTabTitle"
                        visible: root.extended
                        anchors.verticalCenter: parent.verticalCenter
                        text: destination.modelData.title
                        font.pixelSize: 15
                        font.bold: destination.current
                        color: destination.current ? AppTheme.primary : AppTheme.text
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.selected(destination.index)
                }
            }
        }

        Item { Layout.fillHeight: true }

        Column {
            id: footerColumn
            Layout.alignment: Qt.AlignHCenter
            spacing: 4
        }
    }
}
