import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The screen of a user without a session: signing in by e-mail or phone number, or creating a store owner's
// account. The root view replaces it once a session is active.
Item {
    id: root

    LoginViewState { id: form }
    Component.onCompleted: form.tellWhenTheSessionCannotBeKept()

    AccountBackground { anchors.fill: parent }

    Flickable {
        id: scroller
        objectName: "loginScroller"
        anchors.fill: parent
        contentHeight: Math.max(column.implicitHeight + 64, height)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(400, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: Math.max(32, (scroller.height - implicitHeight) / 2)
            spacing: 0

            Item {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 100
                implicitHeight: 100
                Image {
                    objectName: "logo"
                    anchors.fill: parent
                    source: ZelmoraApp.logoUrl
                    visible: status === Image.Ready
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                }
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: ZelmoraApp.logoUrl.toString().length === 0
                    icon: "\uea12"
                    size: 80
                    color: AppTheme.primary
                }
            }
            Label {
                objectName: "title"
                Layout.fillWidth: true
                Layout.topMargin: 20
                text: form.isSignUp ? "إنشاء حساب جديد" : "مرحباً بك مجدداً"
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 28
                font.weight: Font.ExtraBold
                color: AppTheme.text
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: form.isSignUp ? "انضم إلى زيلمورا برو لإدارة تجارتك سحابياً"
                                     : "قم بتسجيل الدخول للوصول إلى بياناتك من أي مكان"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 15
                color: AppTheme.mutedText
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 28
                implicitHeight: card.implicitHeight + 48
                radius: AppTheme.largeRadius
                color: AppTheme.card
                border.color: AppTheme.border

                ColumnLayout {
                    id: card
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 14

                    FormField {
                        objectName: "identifierField"
                        Layout.fillWidth: true
                        leftToRight: true
                        icon: "\ue0be"
                        placeholder: form.isSignUp ? "البريد الإلكتروني" : "البريد الإلكتروني أو رقم الهاتف"
                        inputMethodHints: Qt.ImhEmailCharactersOnly
                        text: form.identifier
                        onEdited: form.identifier = text
                    }
                    FormField {
                        objectName: "phoneField"
                        Layout.fillWidth: true
                        visible: form.isSignUp
                        leftToRight: true
                        icon: "\uea9c"
                        iconColor: AppTheme.whatsApp
                        placeholder: "رقم الواتساب (مثال: 01012345678)"
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        text: form.phone
                        onEdited: form.phone = text
                    }
                    FormField {
                        objectName: "passwordField"
                        Layout.fillWidth: true
                        leftToRight: true
                        icon: "\ue897"
                        placeholder: "كلمة المرور"
                        password: true
                        obscured: form.obscurePassword
                        text: form.password
                        onEdited: form.password = text
                        onAccepted: form.submit()
                        onToggleObscured: form.obscurePassword = !form.obscurePassword
                    }
                    FormField {
                        objectName: "confirmField"
                        Layout.fillWidth: true
                        visible: form.isSignUp
                        leftToRight: true
                        icon: "\ue897"
                        placeholder: "تأكيد كلمة المرور"
                        password: true
                        obscured: form.obscureConfirmPassword
                        text: form.confirmPassword
                        onEdited: form.confirmPassword = text
                        onAccepted: form.submit()
                        onToggleObscured: form.obscureConfirmPassword = !form.obscureConfirmPassword
                    }
                    Button {
                        objectName: "forgotButton"
                        Layout.alignment: Qt.AlignRight
                        Layout.topMargin: -8
                        Layout.bottomMargin: -8
                        visible: !form.isSignUp
                        text: "نسيت كلمة المرور؟"
                        flat: true
                        font.pixelSize: 14
                        Material.foreground: AppTheme.primary
                        onClicked: form.forgotPassword()
                    }
                    BusyButton {
                        objectName: "submitButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        text: form.isSignUp ? "إنشاء الحساب" : "تسجيل الدخول"
                        busy: form.isLoading
                        onClicked: form.submit()
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 0
                        Label {
                            text: form.isSignUp ? "لديك حساب بالفعل؟" : "ليس لديك حساب؟"
                            font.pixelSize: 14
                            color: AppTheme.mutedText
                        }
                        Button {
                            objectName: "modeButton"
                            text: form.isSignUp ? "تسجيل الدخول" : "إنشاء حساب"
                            flat: true
                            font.bold: true
                            font.pixelSize: 14
                            Material.foreground: AppTheme.primary
                            onClicked: form.isSignUp = !form.isSignUp
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        visible: form.canUseBiometric
                        spacing: 12
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.border }
                        Label {
                            text: "أو الدخول بواسطة"
                            font.pixelSize: 13
                            color: AppTheme.mutedText
                        }
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.border }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Button {
                            id: fingerprint
                            objectName: "biometricButton"
                            visible: form.canUseBiometric
                            implicitWidth: 54
                            implicitHeight: 54
                            enabled: !form.isLoading
                            onClicked: form.biometricLogin()
                            background: Rectangle {
                                radius: AppTheme.rowRadius
                                color: fingerprint.down ? AppTheme.primaryTint : Qt.alpha(AppTheme.brand, 0.12)
                                border.color: Qt.alpha(AppTheme.brand, 0.35)
                            }
                            contentItem: MaterialIcon { icon: "\ue90d"; size: 30; color: AppTheme.primary }
                        }
                    }
                }
            }
        }
    }
}
