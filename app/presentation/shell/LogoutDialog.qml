import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Before a logout: with unsent operations a warning that they will be lost ("الخروج على أي حال"), else an ordinary
// confirmation. Closes with true when the logout is confirmed.
AppDialog {
    id: root

    required property int pendingCount
    required property string pendingText

    readonly property bool warns: pendingCount > 0
    readonly property color accent: warns ? AppTheme.warning : AppTheme.error

    preferredWidth: AppTheme.dialogMaxWidth

    Item { width: parent.width; height: 28 }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72
        height: 72
        radius: 36
        color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, root.dark ? 0.18 : 0.12)
        MaterialIcon { anchors.centerIn: parent; icon: root.warns ? "\ue002" : "\ue9ba"; size: 38; color: root.accent }
    }
    Item { width: parent.width; height: 16 }
    Label {
        objectName: "dialogTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: root.warns ? "عمليات غير متزامنة" : "تسجيل الخروج"
        font.bold: true
        font.pixelSize: 20
        color: root.look.text
    }
    Item { width: parent.width; height: 10 }
    Label {
        objectName: "dialogMessage"
        x: 24
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        lineHeight: 1.3
        text: root.warns
              ? "يوجد " + root.pendingText + " عمليات غير متزامنة. يرجى الاتصال بالإنترنت أولاً حتى يتم رفع البيانات لتجنب فقدانها، أو يمكنك تأكيد الخروج ومسحها."
              : "هل أنت متأكد أنك تريد تسجيل الخروج؟ سيتم مسح كافة البيانات المؤقتة من الذاكرة لضمان خصوصيتك."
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
            text: root.warns ? "إلغاء والمزامنة" : "إلغاء"
            font.bold: true
            Material.foreground: root.look.softText
            onClicked: root.close(false)
        }
        Button {
            objectName: "logoutButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            highlighted: true
            text: root.warns ? "الخروج على أي حال" : "تسجيل الخروج"
            font.bold: true
            Material.accent: AppTheme.error
            onClicked: root.close(true)
        }
    }
    Item { width: parent.width; height: 18 }
}
