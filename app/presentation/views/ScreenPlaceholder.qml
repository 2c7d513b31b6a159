import QtQuick
import QtQuick.Controls.Material
import Zelmora

// Stands in for a screen that is not built yet, naming it.
Rectangle {
    color: AppTheme.background

    Column {
        anchors.centerIn: parent
        spacing: 12
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            icon: "\ue869"
            size: 56
            color: AppTheme.mutedText
        }
        Label {
            objectName: "placeholderTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "هذه الشاشة قيد الإعداد"
            font.bold: true
            font.pixelSize: 22
            color: AppTheme.text
        }
        Label {
            objectName: "placeholderView"
            anchors.horizontalCenter: parent.horizontalCenter
            text: ZelmoraApp.homeView
            font.pixelSize: 15
            color: AppTheme.mutedText
        }
    }
}
