import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The partial return of one sale or purchase line, over its PartialReturnDialogState: the unit switch of a carton line, what
// may still be returned, the quantity and the estimated refund. "تأكيد الإرجاع" hands a valid quantity on, busy
// until the return is written, and closes once it is; an invalid quantity or a failed return leaves the dialog open
// with a message.
AppDialog {
    id: root

    required property PartialReturnDialogState form

    preferredWidth: 420
    dismissible: !form.busy

    Connections {
        target: root.form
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

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Rectangle {
                    width: 44
                    height: 44
                    radius: AppTheme.controlRadius
                    color: root.look.errorTint
                    MaterialIcon { anchors.centerIn: parent; icon: "\ue166"; color: AppTheme.error }
                }
                Column {
                    Layout.fillWidth: true
                    Label { objectName: "returnTitle"; width: parent.width; text: root.form.title; font.bold: true; font.pixelSize: 18 }
                    Label {
                        objectName: "productName"
                        width: parent.width
                        text: root.form.productName
                        font.pixelSize: 14
                        color: root.look.mutedText
                    }
                }
            }
            RowLayout {
                visible: root.form.cartonLine
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: [{pieces: false, label: root.form.cartonChoice}, {pieces: true, label: root.form.pieceChoice}]
                    delegate: Button {
                        required property var modelData
                        objectName: modelData.pieces ? "piecesChoice" : "cartonsChoice"
                        Layout.fillWidth: true
                        text: modelData.label
                        highlighted: root.form.inPieces === modelData.pieces
                        flat: !highlighted
                        onClicked: root.form.inPieces = modelData.pieces
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: availability.implicitHeight + 24
                radius: AppTheme.controlRadius
                color: root.look.sunken
                Column {
                    id: availability
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 4
                    Label {
                        objectName: "available"
                        width: parent.width
                        text: root.form.available
                        font.bold: true
                        font.pixelSize: 15
                        wrapMode: Text.Wrap
                    }
                    Label {
                        visible: text !== ""
                        width: parent.width
                        text: root.form.equivalence
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                        color: root.look.mutedText
                    }
                }
            }
            Label { text: root.form.fieldLabel; font.pixelSize: 14 }
            RowLayout {
                objectName: "quantityField"
                Layout.fillWidth: true
                spacing: 8
                TextField {
                    objectName: "input"
                    Layout.fillWidth: true
                    text: root.form.text
                    horizontalAlignment: TextInput.AlignLeft
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    Component.onCompleted: forceActiveFocus()
                    onTextEdited: root.form.text = text
                }
                Label { text: root.form.unitLabel; font.pixelSize: 14 }
            }
            Label {
                objectName: "estimate"
                visible: text !== ""
                text: root.form.estimate
                font.pixelSize: 14
                color: AppTheme.success
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "cancelButton"
                    text: "إلغاء"
                    flat: true
                    enabled: !root.form.busy
                    onClicked: root.close(undefined)
                }
                BusyButton {
                    objectName: "confirmButton"
                    text: "تأكيد الإرجاع"
                    fill: AppTheme.error
                    busy: root.form.busy
                    onClicked: root.form.confirm()
                }
            }
        }
    }
}
