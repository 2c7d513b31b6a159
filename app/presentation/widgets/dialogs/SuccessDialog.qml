import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// After a completed operation: a green check, the title and the message; "حسناً" or a tap outside closes it.
AppDialog {
    id: root

    required property string title
    required property string message

    preferredWidth: messageLabel.implicitWidth + 48

    Rectangle {
        width: parent.width
        height: 132
        color: root.look.successWash

        Column {
            anchors.centerIn: parent
            spacing: 12
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 56
                height: 56
                radius: 28
                color: AppTheme.success
                MaterialIcon { anchors.centerIn: parent; icon: "\ue5ca"; size: 34; color: AppTheme.onAccent }
            }
            Label {
                objectName: "dialogTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.title
                font.bold: true
                font.pixelSize: 19
            }
        }
    }
    Item { width: parent.width; height: 16 }
    Label {
        id: messageLabel
        objectName: "dialogMessage"
        x: 24
        width: parent.width - 48
        text: root.message
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: 15
        color: root.look.softText
    }
    Item { width: parent.width; height: 20 }
    Button {
        objectName: "okButton"
        x: 20
        width: parent.width - 40
        text: "حسناً"
        font.bold: true
        highlighted: true
        Material.accent: AppTheme.success
        onClicked: Navigator.closeTopRoute()
    }
    Item { width: parent.width; height: 16 }
}
