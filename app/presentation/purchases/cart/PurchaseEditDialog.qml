import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One figure of a purchase line: its quantity, cost or sale price. "حفظ" hands the text to the sheet, which leaves
// the line as it is for an empty text and keeps the dialog open with the reason for a refused one.
AppDialog {
    id: root

    required property PurchaseSheetState sheet
    required property int index
    required property string field
    required property string title
    required property string value

    preferredWidth: 380

    Item {
        width: parent.width
        height: content.implicitHeight + 48

        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 16

            Label { objectName: "editTitle"; text: root.title; font.bold: true; font.pixelSize: 18 }
            TextField {
                id: input
                objectName: "input"
                Layout.fillWidth: true
                text: root.value
                font.pixelSize: 24
                horizontalAlignment: TextInput.AlignHCenter
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                Component.onCompleted: { forceActiveFocus(); selectAll() }
                onAccepted: save.clicked()
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "cancelEdit"
                    text: "إلغاء"
                    flat: true
                    onClicked: root.close(undefined)
                }
                Button {
                    id: save
                    objectName: "saveEdit"
                    text: "حفظ"
                    font.bold: true
                    highlighted: true
                    onClicked: if (root.sheet.editLine(root.index, root.field, input.text)) root.close(true)
                }
            }
        }
    }
}
