import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Offered after a sign-in on a machine that can check who sits at it: closes with true for "تفعيل البصمة", with
// false for "ليس الآن".
BottomSheet {
    id: root

    Item {
        width: parent.width
        height: content.implicitHeight + 32

        ColumnLayout {
            id: content
            x: 24
            y: 8
            width: parent.width - 48
            spacing: 14

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 96
                height: 96
                radius: 48
                color: Qt.alpha(AppTheme.brand, root.dark ? 0.22 : 0.12)
                MaterialIcon { anchors.centerIn: parent; icon: "\ue90d"; size: 60; color: AppTheme.primary }
            }
            Label {
                Layout.fillWidth: true
                text: "تسجيل الدخول السريع"
                horizontalAlignment: Text.AlignHCenter
                font.bold: true
                font.pixelSize: 21
            }
            Label {
                Layout.fillWidth: true
                text: "هل ترغب في تفعيل الدخول بالبصمة لتسهيل تسجيل الدخول في المرات القادمة بشكل أسرع وأكثر أماناً؟"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 15
                lineHeight: 1.3
                color: root.look.softText
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 12
                Button {
                    objectName: "notNowButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "ليس الآن"
                    font.pixelSize: 15
                    flat: true
                    onClicked: root.close(false)
                }
                BusyButton {
                    objectName: "enableButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "تفعيل البصمة"
                    onClicked: root.close(true)
                }
            }
        }
    }
}
