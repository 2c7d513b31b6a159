import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The supplier's deletion, which stays open while it runs: the account closes it, and then the screen, once the
// supplier is deleted; a refusal or a failure leaves it open with the message shown.
AppDialog {
    id: root

    property SupplierAccountState account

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
                MaterialIcon { anchors.centerIn: parent; icon: "\ue92b"; size: 28; color: "white" }
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "حذف المورد"
                font.bold: true
                font.pixelSize: 19
                color: AppTheme.text
            }
            Label {
                objectName: "dialogMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.account ? root.account.deleteMessage : ""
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
                    text: "تراجع"
                    flat: true
                    enabled: !(root.account && root.account.isWriting)
                    onClicked: root.close(false)
                }
                BusyButton {
                    objectName: "confirmButton"
                    Layout.fillWidth: true
                    text: "حذف نهائياً"
                    fill: AppTheme.error
                    busy: root.account !== null && root.account.isWriting
                    onClicked: root.account.deleteSupplier()
                }
            }
        }
    }
}
