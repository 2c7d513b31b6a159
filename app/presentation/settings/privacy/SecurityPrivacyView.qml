import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The privacy mode, biometric sign-in and the data reset behind a red row in the danger zone.
Page {
    id: root

    signal closeRequested()

    SecurityPrivacyState { id: privacy }

    background: Rectangle { color: AppTheme.background }

    header: ToolBar {
        Material.elevation: 0
        Material.background: AppTheme.panel
        ToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue5c8"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            onClicked: root.closeRequested()
        }
        Label {
            anchors.centerIn: parent
            text: "الأمان والخصوصية"
            font.bold: true
            font.pixelSize: 18
            color: AppTheme.text
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            y: 16
            width: Math.min(root.width - 32, 800)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            SettingsCard {
                title: "الخصوصية"
                SwitchTile {
                    objectName: "privacyRow"
                    glyph: "\ue8f5"
                    title: "وضع الخصوصية"
                    subtitle: "إخفاء الأرقام والمبالغ المالية من الواجهة"
                    isOn: privacy.privacyMode
                    tapToggles: false
                    onSwitched: value => privacy.setPrivacyMode(value)
                }
                SwitchTile {
                    objectName: "biometricRow"
                    visible: privacy.biometricAvailable
                    glyph: "\ue90d"
                    title: "الدخول بالبصمة"
                    subtitle: "تسجيل الدخول السريع باستخدام البصمة أو الوجه"
                    isOn: privacy.biometricEnabled
                    tapToggles: false
                    onSwitched: value => privacy.setBiometric(value)
                }
            }

            SettingsCard {
                title: "منطقة الخطر"
                SettingsTile {
                    objectName: "resetRow"
                    glyph: "\ue872"
                    titleColor: AppTheme.error
                    title: "تصفير كل البيانات"
                    subtitle: "مسح شامل لكافة البيانات المخزنة (لا يمكن التراجع)"
                    onClicked: privacy.openReset()
                }
            }
        }
    }
}
