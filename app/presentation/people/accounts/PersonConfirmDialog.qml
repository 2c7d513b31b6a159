import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A confirmation of a customer's or a supplier's account that stays open while its write runs: it closes itself once
// the write succeeded, and a refusal or a failure leaves it open with the message shown. Its buttons wait meanwhile.
AppDialog {
    id: root

    required property AccountConfirmation confirmation

    preferredWidth: 420
    dismissible: !confirmation.busy

    Connections {
        target: root.confirmation
        function onDone() { root.close(true) }
    }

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
                MaterialIcon { anchors.centerIn: parent; icon: root.confirmation.icon; size: 28; color: AppTheme.onAccent }
            }
            Label {
                objectName: "dialogTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.confirmation.title
                font.bold: true
                font.pixelSize: 19
                color: AppTheme.text
            }
            Label {
                objectName: "dialogMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.confirmation.message
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: root.look.softText
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Button {
                    objectName: "cancelButton"
                    Layout.fillWidth: true
                    text: root.confirmation.cancelText
                    flat: true
                    enabled: !root.confirmation.busy
                    onClicked: root.close(false)
                }
                BusyButton {
                    objectName: "confirmButton"
                    Layout.fillWidth: true
                    text: root.confirmation.confirmText
                    fill: AppTheme.error
                    busy: root.confirmation.busy
                    onClicked: root.confirmation.confirm()
                }
            }
        }
    }
}
