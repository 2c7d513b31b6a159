import QtQuick
import QtQuick.Controls.Material
import Zelmora

// Why the biometric switch does not turn on here: a Google account has its own quick sign-in; any other account
// enables it at its next sign-in.
AppDialog {
    id: root

    required property bool google
    readonly property color accent: google ? AppTheme.orange : AppTheme.info

    Item { width: parent.width; height: 26 }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 64
        height: 64
        radius: 32
        color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.15)
        MaterialIcon { anchors.centerIn: parent; icon: root.google ? "\ue002" : "\ue88e"; size: 34; color: root.accent }
    }
    Label {
        objectName: "dialogTitle"
        width: parent.width
        topPadding: 14
        horizontalAlignment: Text.AlignHCenter
        text: root.google ? "غير متاح" : "تنبيه"
        font.bold: true
        font.pixelSize: 19
        color: AppTheme.text
    }
    Label {
        objectName: "dialogMessage"
        x: 24
        width: parent.width - 48
        topPadding: 10
        bottomPadding: 18
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.google
              ? "الدخول بالبصمة متاح فقط للحسابات التي تستخدم البريد وكلمة المرور. حسابات جوجل يمكنها الدخول السريع بضغطة واحدة من شاشة الدخول."
              : "لتفعيل الدخول بالبصمة، يرجى تسجيل الخروج وتفعيل الخيار بعد تسجيل الدخول القادم."
        font.pixelSize: 14
        color: AppTheme.mutedText
    }
    Button {
        objectName: "okButton"
        x: 24
        width: parent.width - 48
        highlighted: true
        text: "حسناً"
        Material.accent: root.accent
        onClicked: root.close(undefined)
    }
    Item { width: parent.width; height: 16 }
}
