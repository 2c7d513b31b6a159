import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One message over everything, at the top (or the bottom), 16 from the edges and at most 480 wide. Shown by the
// navigator, which also ends it.
Item {
    id: root

    required property string title
    required property string message
    required property color accent
    required property string icon
    required property bool tinted
    required property bool atBottom

    Rectangle {
        id: bar
        objectName: "snackbarBody"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(AppTheme.snackbarMaxWidth, root.width - 32)
        height: content.implicitHeight + 24
        y: root.atBottom ? root.height - height - 16 : 16
        radius: AppTheme.cardRadius
        color: root.tinted ? Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.1) : root.accent
        border.color: root.tinted ? Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.35) : "transparent"
        opacity: 0
        Component.onCompleted: opacity = 1
        Behavior on opacity { NumberAnimation { duration: 150 } }

        // A tinted message needs a backing of the window's own colour to stay readable over any screen.
        Rectangle {
            anchors.fill: parent
            z: -1
            radius: parent.radius
            visible: root.tinted
            color: AppTheme.surface
        }

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10

            MaterialIcon {
                icon: root.icon
                size: 22
                color: root.tinted ? root.accent : AppTheme.onAccent
                Layout.alignment: Qt.AlignTop
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "snackbarTitle"
                    Layout.fillWidth: true
                    text: root.title
                    visible: text.length > 0
                    font.bold: true
                    font.pixelSize: 15
                    color: root.tinted ? root.accent : AppTheme.onAccent
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "snackbarMessage"
                    Layout.fillWidth: true
                    text: root.message
                    font.pixelSize: 14
                    color: root.tinted ? root.accent : AppTheme.onAccent
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
