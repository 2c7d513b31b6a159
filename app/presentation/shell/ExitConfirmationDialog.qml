import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Asked by the back action on the dashboard: "بقاء" closes the dialog, "خروج" closes it and ends the application.
AppDialog {
    id: root

    preferredWidth: AppTheme.dialogMaxWidth

    Item { width: parent.width; height: 28 }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72
        height: 72
        radius: 36
        color: root.look.errorWash
        MaterialIcon { anchors.centerIn: parent; icon: "\ue8ac"; size: 38; color: AppTheme.error }
    }
    Item { width: parent.width; height: 16 }
    Label {
        objectName: "dialogTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "هل ترغب بالمغادرة؟"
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
        text: "سيتم إغلاق التطبيق. هل أنت متأكد من رغبتك في الخروج الآن؟"
        font.pixelSize: 15
        color: root.look.softText
    }
    Item { width: parent.width; height: 24 }
    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        Button {
            objectName: "stayButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            flat: true
            text: "بقاء"
            font.bold: true
            Material.foreground: root.look.softText
            onClicked: root.close(false)
        }
        Button {
            objectName: "exitButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            highlighted: true
            text: "خروج"
            font.bold: true
            Material.accent: AppTheme.error
            onClicked: {
                root.close(true)
                Qt.quit()
            }
        }
    }
    Item { width: parent.width; height: 18 }
}
