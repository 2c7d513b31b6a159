import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Before a failed operation leaves the queue: names what will never reach the backend. Closes with true to remove it.
AppDialog {
    id: root

    required property string question

    preferredWidth: AppTheme.dialogMaxWidth

    Item { width: parent.width; height: 28 }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72
        height: 72
        radius: 36
        color: root.look.errorWash
        MaterialIcon { anchors.centerIn: parent; icon: "\ue872"; size: 36; color: AppTheme.error }
    }
    Item { width: parent.width; height: 16 }
    Label {
        objectName: "dialogTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "تجاهل العملية؟"
        font.bold: true
        font.pixelSize: 20
    }
    Item { width: parent.width; height: 10 }
    Label {
        objectName: "dialogMessage"
        x: 24
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        lineHeight: 1.3
        text: root.question
        font.pixelSize: 15
        color: root.look.softText
    }
    Item { width: parent.width; height: 24 }
    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        Button {
            objectName: "cancelButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            flat: true
            text: "إلغاء"
            font.bold: true
            Material.foreground: root.look.softText
            onClicked: root.close(false)
        }
        Button {
            objectName: "removeButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            highlighted: true
            text: "تجاهل العملية"
            font.bold: true
            Material.accent: AppTheme.error
            onClicked: root.close(true)
        }
    }
    Item { width: parent.width; height: 18 }
}
