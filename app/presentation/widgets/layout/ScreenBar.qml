import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A screen's top bar: a back button, the centred title with an optional second line, and the screen's action buttons
// at the other end.
ToolBar {
    id: bar

    property string title
    property string subtitle
    default property alias actions: actionRow.data
    signal back()

    Material.elevation: 0
    Material.background: AppTheme.background
    height: 60

    ToolButton {
        objectName: "backButton"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: "\ue5c8"
        font.family: AppTheme.iconFont
        font.pixelSize: 22
        Material.foreground: AppTheme.text
        onClicked: bar.back()
    }
    Column {
        anchors.centerIn: parent
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: bar.title
            font.bold: true
            font.pixelSize: 18
            color: AppTheme.text
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: bar.subtitle.length > 0
            text: bar.subtitle
            font.pixelSize: 12
            color: AppTheme.mutedText
        }
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
    }
}
