import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Whether a product of the same name is to be updated (true) or renamed as a new one (false); a tap outside gives
// no result.
AppDialog {
    id: root

    required property string message

    preferredWidth: AppTheme.dialogMaxWidth

    Rectangle {
        width: parent.width
        height: 112
        color: root.look.successWash
        Column {
            anchors.centerIn: parent
            spacing: 8
            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                icon: "\ue887"
                size: 44
                color: AppTheme.success
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "منتج موجود مسبقاً"
                font.bold: true
                font.pixelSize: 19
            }
        }
    }
    Item { width: parent.width; height: 16 }
    Label {
        objectName: "dialogMessage"
        x: 24
        width: parent.width - 48
        text: root.message
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: 15
    }
    Item { width: parent.width; height: 20 }
    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        Button {
            objectName: "renameButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            flat: true
            text: "تغيير الاسم"
            Material.foreground: root.look.mutedText
            onClicked: Navigator.closeTopRoute(false)
        }
        Button {
            objectName: "updateButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            highlighted: true
            text: "تحديث الموجود"
            font.bold: true
            Material.accent: AppTheme.success
            onClicked: Navigator.closeTopRoute(true)
        }
    }
    Item { width: parent.width; height: 16 }
}
