import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Why the Google button signs nobody in on a computer, and how an account made with Google gets a password.
AppDialog {
    id: root

    Item {
        width: parent.width
        height: content.implicitHeight + 48

        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                MaterialIcon { icon: "\ue88e"; size: 28; color: AppTheme.info }
                Label {
                    objectName: "dialogTitle"
                    Layout.fillWidth: true
                    text: "تسجيل الدخول على الكمبيوتر"
                    font.bold: true
                    font.pixelSize: 19
                    wrapMode: Text.Wrap
                }
            }
            Label {
                Layout.fillWidth: true
                text: "تسجيل الدخول المباشر بحساب Google مخصص لهواتف الأندرويد والآيفون."
                wrapMode: Text.Wrap
                font.pixelSize: 15
                lineHeight: 1.3
            }
            Label {
                Layout.fillWidth: true
                text: "لتسجيل الدخول على الكمبيوتر، يرجى استخدام البريد الإلكتروني وكلمة المرور."
                wrapMode: Text.Wrap
                font.pixelSize: 15
                lineHeight: 1.3
            }
            Label {
                Layout.fillWidth: true
                text: "💡 إذا كنت قد أنشأت حسابك عبر Google، يمكنك الضغط على \"نسيت كلمة المرور؟\" لتعيين كلمة مرور لحسابك والدخول بها فوراً."
                wrapMode: Text.Wrap
                font.pixelSize: 15
                font.bold: true
                lineHeight: 1.3
                color: root.dark ? "#FBBF24" : "#B45309"
            }
            Button {
                objectName: "okButton"
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: "حسناً، فهمت"
                font.bold: true
                highlighted: true
                Material.accent: AppTheme.brand
                onClicked: root.close(undefined)
            }
        }
    }
}
