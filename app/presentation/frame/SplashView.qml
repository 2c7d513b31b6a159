import QtQuick
import QtQuick.Controls.Material
import Zelmora

// Shown while the services start: the logo, the name and the tagline grow into view, and the running step's
// status stands near the bottom over an indeterminate bar.
Rectangle {
    id: root
    color: AppTheme.background

    GlowBackdrop {
        anchors.fill: parent
        upperColour: Qt.alpha(AppTheme.brand, AppTheme.dark ? 0.22 : 0.16)
        lowerColour: Qt.alpha(AppTheme.brand, AppTheme.dark ? 0.16 : 0.1)
    }

    Column {
        id: group
        objectName: "splashGroup"
        anchors.centerIn: parent
        spacing: 18
        scale: 0.8
        opacity: 0
        Component.onCompleted: { scale = 1; opacity = 1 }
        Behavior on scale { NumberAnimation { duration: 1000; easing.type: Easing.OutBack } }
        Behavior on opacity { NumberAnimation { duration: 1000 } }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 120
            radius: 32
            color: AppTheme.surface
            border.color: Qt.alpha(AppTheme.brand, 0.25)

            Image {
                objectName: "logo"
                anchors.fill: parent
                anchors.margins: 16
                source: ZelmoraApp.logoUrl
                visible: source.toString().length > 0
                fillMode: Image.PreserveAspectFit
            }
            MaterialIcon {
                objectName: "logoFallback"
                anchors.centerIn: parent
                visible: ZelmoraApp.logoUrl.toString().length === 0
                icon: "\uea12"
                size: 64
                color: AppTheme.brand
            }
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Zelmora Pro"
            font.pixelSize: 40
            font.weight: Font.Black
            color: AppTheme.brandInk
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: tagline.implicitWidth + 32
            height: tagline.implicitHeight + 14
            radius: height / 2
            color: Qt.alpha(AppTheme.brand, AppTheme.dark ? 0.18 : 0.1)
            Label {
                id: tagline
                anchors.centerIn: parent
                text: "بساطة في الإدارة، احترافية في الأداء"
                font.pixelSize: 16
                font.weight: Font.Medium
                color: AppTheme.brandText
            }
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 56
        spacing: 12
        Label {
            objectName: "loadingStatus"
            anchors.horizontalCenter: parent.horizontalCenter
            text: StartupState.loadingStatus
            font.pixelSize: 14
            color: AppTheme.mutedText
        }
        ProgressBar {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 180
            indeterminate: true
            Material.accent: AppTheme.brand
        }
    }
}
