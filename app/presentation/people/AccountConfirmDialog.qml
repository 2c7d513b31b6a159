import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A confirmation of a customer account that stays open while its operation runs: the operation closes it when it
// succeeded, and a failure leaves it open with the message shown. Its confirm is disabled while the operation runs.
AppDialog {
    id: root

    property string title
    property string message
    property string confirmText: "تأكيد"
    property var account: null
    // "return" (with `index`) or "deleteCustomer".
    property string action
    property int index: -1

    preferredWidth: 420
    dismissible: !(account && account.isWriting)

    Item {
        width: parent.width
        height: content.implicitHeight + 48

        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 56
                implicitHeight: 56
                radius: 28
                color: AppTheme.error
                MaterialIcon { anchors.centerIn: parent; icon: "\ue872"; size: 28; color: "white" }
            }
            Label {
                objectName: "dialogTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.title
                font.bold: true
                font.pixelSize: 19
                color: AppTheme.text
            }
            Label {
                objectName: "dialogMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.message
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: root.dark ? "#CBD5E1" : "#475569"
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Button {
                    objectName: "cancelButton"
                    Layout.fillWidth: true
                    text: root.action === "deleteCustomer" ? "تراجع" : "إلغاء"
                    flat: true
                    enabled: !(root.account && root.account.isWriting)
                    onClicked: root.close(false)
                }
                BusyButton {
                    objectName: "confirmButton"
                    Layout.fillWidth: true
                    text: root.confirmText
                    fill: AppTheme.error
                    busy: root.account !== null && root.account.isWriting
                    onClicked: root.action === "return" ? root.account.returnSale(root.index) : root.account.deleteCustomer()
                }
            }
        }
    }
}
