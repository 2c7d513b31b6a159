import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// What a platform administrator sees after signing in: this program serves stores only; the platform is run from
// its own administration program. Signing out is all it offers.
Rectangle {
    id: root
    color: AppTheme.background

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: Math.max(card.height + 64, height)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Rectangle {
            id: card
            width: Math.min(480, scroller.width - 48)
            height: content.implicitHeight + 64
            x: (scroller.width - width) / 2
            y: Math.max(32, (scroller.height - height) / 2)
            radius: AppTheme.largeRadius
            color: AppTheme.card
            border.color: AppTheme.border

            ColumnLayout {
                id: content
                x: 28
                y: 32
                width: parent.width - 56
                spacing: 16

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    width: 96
                    height: 96
                    radius: 48
                    color: Qt.alpha(AppTheme.brand, AppTheme.dark ? 0.22 : 0.12)
                    MaterialIcon { anchors.centerIn: parent; icon: "\uef3d"; size: 52; color: AppTheme.primary }
                }
                Label {
                    Layout.fillWidth: true
                    text: "حساب مسؤول إدارة"
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 24
                    font.weight: Font.ExtraBold
                    color: AppTheme.text
                }
                Label {
                    Layout.fillWidth: true
                    text: "هذا الحساب مسجل كمسؤول إدارة.\nتم فصل لوحة التحكم بالكامل إلى تطبيق مستقل ومخصص لإدارة المنصة والمشتركين:\n(Zelmora Pro Admin)"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 15
                    lineHeight: 1.4
                    color: AppTheme.mutedText
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: hint.implicitHeight + 28
                    radius: AppTheme.rowRadius
                    color: Qt.alpha(AppTheme.brand, AppTheme.dark ? 0.16 : 0.08)
                    border.color: Qt.alpha(AppTheme.brand, 0.3)

                    RowLayout {
                        id: hint
                        anchors.fill: parent
                        anchors.margins: 14
                        spacing: 10
                        MaterialIcon {
                            Layout.alignment: Qt.AlignTop
                            icon: "\ue88e"
                            size: 22
                            color: AppTheme.primary
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "يرجى فتح تطبيق لوحة الإدارة لإدارة الحسابات، أو تسجيل الخروج واستخدام حساب متجر عادي."
                            wrapMode: Text.Wrap
                            font.pixelSize: 14
                            lineHeight: 1.3
                            color: AppTheme.text
                        }
                    }
                }
                BusyButton {
                    id: logout
                    objectName: "logoutButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: "تسجيل الخروج"
                    fill: AppTheme.error
                    onClicked: ZelmoraApp.signOutAdministrator()
                    contentItem: RowLayout {
                        spacing: 8
                        Item { Layout.fillWidth: true }
                        MaterialIcon { icon: "\ue9ba"; size: 22; color: AppTheme.onAccent }
                        Label { text: logout.text; font: logout.font; color: AppTheme.onAccent }
                        Item { Layout.fillWidth: true }
                    }
                }
            }
        }
    }
}
