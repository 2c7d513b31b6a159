import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A yes-or-no question: closes with true for the confirming button and false for the other, "إلغاء" unless named
// (a tap outside closes it without an answer). A `destructive` confirmation is red.
AppDialog {
    id: root

    required property string title
    required property string message
    property string confirmText: "تأكيد"
    property string cancelText: "إلغاء"
    property bool destructive: false

    preferredWidth: 400

    Item {
        width: parent.width
        height: content.implicitHeight + 48

        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14

            Label {
                objectName: "dialogTitle"
                Layout.fillWidth: true
                text: root.title
                font.bold: true
                font.pixelSize: 19
            }
            Label {
                objectName: "dialogMessage"
                Layout.fillWidth: true
                text: root.message
                wrapMode: Text.Wrap
                font.pixelSize: 15
                color: root.look.softText
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 12
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "cancelButton"
                    text: root.cancelText
                    flat: true
                    onClicked: root.close(false)
                }
                Button {
                    objectName: "confirmButton"
                    text: root.confirmText
                    font.bold: true
                    highlighted: true
                    Material.accent: root.destructive ? AppTheme.error : AppTheme.primary
                    onClicked: root.close(true)
                }
            }
        }
    }
}
