import QtQuick
import QtQuick.Controls.Material
import Zelmora

// The bell of the main view: a red round badge with the unread count at its top corner while there are unread
// notifications.
ToolButton {
    id: root

    required property string badge

    implicitWidth: 44
    implicitHeight: 44
    font.family: AppTheme.iconFont
    font.pixelSize: 24
    text: "\ue7f4"
    Material.foreground: AppTheme.text

    Rectangle {
        objectName: "bellBadge"
        visible: root.badge !== ""
        // Mirrored with the layout: the top corner on the reading end's side.
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: 6
        anchors.topMargin: 6
        width: Math.max(18, badgeText.implicitWidth + 8)
        height: 18
        radius: 9
        color: AppTheme.error

        Label {
            id: badgeText
            objectName: "bellBadgeText"
            anchors.centerIn: parent
            text: root.badge
            color: AppTheme.onAccent
            font.pixelSize: 11
            font.bold: true
            font.family: AppTheme.fontFamily
        }
    }
}
