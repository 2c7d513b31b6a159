import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One of a sale's questions (full return, edit, cancel and archive) over its SaleConfirmation: a coloured header band,
// the text and its note, "إلغاء" and the confirming button, which stays busy while the work runs; the dialog closes
// only when the work was done.
AppDialog {
    id: root

    required property SaleConfirmation confirmation

    preferredWidth: 440
    dismissible: !confirmation.busy

    Connections {
        target: root.confirmation
        function onDone() { root.close(true) }
    }

    Rectangle {
        objectName: "confirmationHeader"
        width: parent.width
        height: headerRow.implicitHeight + 32
        color: Qt.alpha(root.confirmation.colour, root.dark ? 0.25 : 0.12)
        RowLayout {
            id: headerRow
            x: 20
            y: 16
            width: parent.width - 40
            spacing: 12
            Rectangle {
                width: 48; height: 48; radius: AppTheme.largeRadius
                color: root.confirmation.colour
                MaterialIcon { anchors.centerIn: parent; icon: root.confirmation.icon; size: 26; color: AppTheme.onAccent }
            }
            Column {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "dialogTitle"
                    width: parent.width
                    text: root.confirmation.title
                    font.bold: true
                    font.pixelSize: 18
                    color: root.confirmation.colour
                }
                Label {
                    width: parent.width
                    visible: text !== ""
                    text: root.confirmation.subtitle
                    font.pixelSize: 13
                    color: root.look.softText
                }
            }
        }
    }

    Item {
        width: parent.width
        height: content.implicitHeight + 40

        ColumnLayout {
            id: content
            x: 24
            y: 20
            width: parent.width - 48
            spacing: 14

            Rectangle {
                visible: root.confirmation.noteIsWarning
                Layout.fillWidth: true
                implicitHeight: warning.implicitHeight + 24
                radius: AppTheme.controlRadius
                color: Qt.alpha(root.confirmation.colour, 0.1)
                border.color: Qt.alpha(root.confirmation.colour, 0.3)
                Label {
                    id: warning
                    x: 12
                    y: 12
                    width: parent.width - 24
                    text: root.confirmation.note
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: root.confirmation.colour
                }
            }
            Label {
                objectName: "dialogMessage"
                Layout.fillWidth: true
                text: root.confirmation.message
                wrapMode: Text.Wrap
                font.pixelSize: 15
                color: root.look.chipText
            }
            Rectangle {
                visible: !root.confirmation.noteIsWarning && root.confirmation.note !== ""
                Layout.fillWidth: true
                implicitHeight: info.implicitHeight + 24
                radius: AppTheme.controlRadius
                color: root.look.infoWash
                border.color: root.look.infoBorder
                RowLayout {
                    id: info
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 8
                    MaterialIcon { icon: "\ue88e"; size: 20; color: AppTheme.info; Layout.alignment: Qt.AlignTop }
                    Label {
                        Layout.fillWidth: true
                        text: root.confirmation.note
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: root.look.infoText
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 12
                Button {
                    objectName: "cancelButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    enabled: !root.confirmation.busy
                    text: "إلغاء"
                    flat: true
                    onClicked: root.close(false)
                }
                BusyButton {
                    objectName: "confirmButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 46
                    text: root.confirmation.confirmText
                    fill: root.confirmation.colour
                    busy: root.confirmation.busy
                    onClicked: root.confirmation.confirm()
                }
            }
        }
    }
}
