import QtQuick
import QtQuick.Controls.Material
import Zelmora

// Shown while a sign-out or restart runs; red marks it as the sign-out screen.
Rectangle {
    id: root
    color: AppTheme.alertBackground

    GlowBackdrop {
        anchors.fill: parent
        upperColour: Qt.alpha(AppTheme.error, AppTheme.dark ? 0.2 : 0.14)
        lowerColour: Qt.alpha(AppTheme.warning, AppTheme.dark ? 0.14 : 0.1)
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
