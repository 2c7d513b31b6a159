import QtQuick
import QtQuick.Controls.Material
import Qt5Compat.GraphicalEffects
import Zelmora

// Shown while a sign-out or restart runs; red marks it as the sign-out screen.
Rectangle {
    id: root
    color: AppTheme.alertBackground

    RadialGradient {
        x: -parent.width * 0.2
        y: -parent.height * 0.3
        width: parent.width * 0.8
        height: parent.width * 0.8
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.alpha(AppTheme.error, AppTheme.dark ? 0.2 : 0.14) }
            GradientStop { position: 0.5; color: "transparent" }
        }
    }
    RadialGradient {
        x: parent.width * 0.5
        y: parent.height * 0.45
        width: parent.width * 0.7
        height: parent.width * 0.7
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.alpha(AppTheme.warning, AppTheme.dark ? 0.14 : 0.1) }
            GradientStop { position: 0.5; color: "transparent" }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 18

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 112
            height: 112
            radius: 56
            color: Qt.alpha(AppTheme.error, AppTheme.dark ? 0.2 : 0.12)
            MaterialIcon { anchors.centerIn: parent; icon: "\ue9ba"; size: 56; color: AppTheme.error }
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "جاري تسجيل الخروج"
            font.pixelSize: 28
            font.bold: true
            color: AppTheme.text
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: shieldRow.implicitWidth + 32
            height: shieldRow.implicitHeight + 14
            radius: height / 2
            color: Qt.alpha(AppTheme.error, AppTheme.dark ? 0.18 : 0.1)
            Row {
                id: shieldRow
                anchors.centerIn: parent
                spacing: 8
                MaterialIcon { icon: "\ue32a"; size: 18; color: AppTheme.error }
                Label {
                    text: "تأمين الجلسة وتطهير البيانات المؤقتة..."
                    font.pixelSize: 14
                    color: AppTheme.errorText
                }
            }
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 56
        spacing: 12
        Label {
            objectName: "logoutStatus"
            anchors.horizontalCenter: parent.horizontalCenter
            text: ZelmoraApp.logoutStatusLine
            font.pixelSize: 14
            color: AppTheme.mutedText
        }
        ProgressBar {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 180
            indeterminate: true
            Material.accent: AppTheme.error
        }
    }
}
