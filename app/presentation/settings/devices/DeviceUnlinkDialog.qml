import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Unlinking a device: this one only by signing out (`current`), another after a note that it keeps its unsent
// operations. Closes with true when confirmed.
AppDialog {
    id: root

    property bool current: false
    property string deviceName

    readonly property color accent: current ? AppTheme.warning : AppTheme.error

    preferredWidth: 440

    Item { width: parent.width; height: 28 }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72
        height: 72
        radius: 36
        color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, root.dark ? 0.18 : 0.12)
        MaterialIcon { anchors.centerIn: parent; icon: root.current ? "\ue9ba" : "\ue002"; size: 38; color: root.accent }
    }
    Item { width: parent.width; height: 16 }
    Label {
        objectName: "dialogTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: root.current ? "تسجيل الخروج من الجهاز الحالي" : "إلغاء ربط الجهاز"
        font.bold: true
        font.pixelSize: 20
        color: root.look.text
    }
    Item { width: parent.width; height: 12 }
    Rectangle {
        visible: !root.current
        x: 24
        width: parent.width - 48
        height: visible ? note.implicitHeight + 24 : 0
        radius: AppTheme.controlRadius
        color: root.look.cautionWash
        border.color: root.look.cautionBorder
        RowLayout {
            id: note
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            MaterialIcon { Layout.alignment: Qt.AlignTop; icon: "\ue88e"; size: 20; color: AppTheme.caution }
            Label {
                objectName: "queueNote"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                lineHeight: 1.3
                text: "إذا كان لدى هذا الجهاز فواتير غير متزامنة فستبقى محفوظة عليه، وتُرفع إلى السيرفر بعد تسجيل الدخول عليه من جديد."
                font.pixelSize: 13
                color: root.look.cautionText
            }
        }
    }
    Item { width: parent.width; height: root.current ? 0 : 12 }
    Label {
        objectName: "dialogMessage"
        x: 24
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        lineHeight: 1.3
        text: root.current
              ? "لإلغاء ربط هذا الجهاز (الجهاز الحالي)، يجب عليك تسجيل الخروج من الحساب أولاً. هل تريد المتابعة؟"
              : "هل أنت متأكد من رغبتك في إزالة \"" + root.deviceName + "\" نهائياً من قائمة الأجهزة المعتمدة؟"
        font.pixelSize: 15
        color: root.look.softText
    }
    Item { width: parent.width; height: 24 }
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
            font.bold: true
            Material.foreground: root.look.softText
            onClicked: root.close(false)
        }
        Button {
            objectName: "confirmButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            highlighted: true
            text: root.current ? "تأكيد الخروج" : "إزالة الجهاز"
            font.bold: true
            Material.accent: root.accent
            onClicked: root.close(true)
        }
    }
    Item { width: parent.width; height: 18 }
}
