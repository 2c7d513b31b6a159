import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Shown in place of every other screen while a password-recovery link's session is active: the new password twice,
// then the program restarts into the login screen.
Item {
    id: root

    ResetPasswordViewState { id: form }

    AccountBackground { anchors.fill: parent }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: Math.max(card.height + 64, height)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Rectangle {
            id: card
            width: Math.min(400, scroller.width - 48)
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
                spacing: 14

                MaterialIcon {
                    Layout.alignment: Qt.AlignHCenter
                    icon: "\ue898"
                    size: 72
                    color: AppTheme.primary
                }
                Label {
                    Layout.fillWidth: true
                    text: "تعيين كلمة سر جديدة"
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 24
                    font.weight: Font.ExtraBold
                    color: AppTheme.text
                }
                Label {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                    text: "أدخل كلمة السر الجديدة لحماية حسابك"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 15
                    color: AppTheme.mutedText
                }
                FormField {
                    objectName: "newPasswordField"
                    Layout.fillWidth: true
                    leftToRight: true
                    icon: "\ue897"
                    placeholder: "كلمة السر الجديدة"
                    password: true
                    obscured: form.obscurePasswords
                    text: form.newPassword
                    onEdited: form.newPassword = text
                    onToggleObscured: form.obscurePasswords = !form.obscurePasswords
                }
                FormField {
                    objectName: "confirmPasswordField"
                    Layout.fillWidth: true
                    leftToRight: true
                    icon: "\uef57"
                    placeholder: "تأكيد كلمة السر"
                    password: true
                    obscured: form.obscurePasswords
                    text: form.confirmPassword
                    onEdited: form.confirmPassword = text
                    onToggleObscured: form.obscurePasswords = !form.obscurePasswords
                }
                BusyButton {
                    objectName: "updateButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: "تحديث كلمة السر"
                    busy: form.isLoading
                    onClicked: form.submit()
                }
            }
        }
    }
}
