import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Before a restore replaces everything on this device; "استعادة الآن" closes it and starts the restore.
AppDialog {
    id: root

    required property BackupSettingsState backup

    Rectangle {
        width: parent.width
        height: 150
        color: root.look.cautionWash
        Column {
            anchors.centerIn: parent
            spacing: 8
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 56
                height: 56
                radius: 28
                color: AppTheme.warning
                MaterialIcon { anchors.centerIn: parent; icon: "\ue002"; size: 30; color: AppTheme.onAccent }
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "تأكيد الاستعادة"
                font.bold: true
                font.pixelSize: 20
                color: AppTheme.text
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "استبدال شامل لقاعدة البيانات"
                font.pixelSize: 13
                color: AppTheme.caution
            }
        }
    }
    Item { width: parent.width; height: 16 }
    Rectangle {
        x: 20
        width: parent.width - 40
        height: warning.implicitHeight + 24
        radius: AppTheme.controlRadius
        color: root.look.errorWash
        border.color: root.look.errorBorder
        RowLayout {
            id: warning
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            MaterialIcon { Layout.alignment: Qt.AlignTop; icon: "\ue002"; size: 20; color: AppTheme.error }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: "تنبيه: سيؤدي ذلك إلى استبدال وحذف كافة البيانات الحالية على هذا الجهاز وتعويضها بالنسخة المستعادة."
                font.pixelSize: 13
                color: root.look.errorText
            }
        }
    }
    Label {
        x: 20
        width: parent.width - 40
        topPadding: 14
        bottomPadding: 16
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "هل ترغب حقاً في متابعة عملية الاستعادة الآن؟"
        font.pixelSize: 14
        color: AppTheme.text
    }
    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        Button {
            objectName: "cancelButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            flat: true
            text: "إلغاء"
            onClicked: root.close(false)
        }
        Button {
            objectName: "restoreButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            highlighted: true
            text: "استعادة الآن"
            font.bold: true
            Material.accent: AppTheme.warning
            onClicked: {
                const backup = root.backup
                root.close(true)
                backup.restore()
            }
        }
    }
    Item { width: parent.width; height: 16 }
}
