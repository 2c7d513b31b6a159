import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The selling price of one quotation line: a number replaces it, any other text keeps it.
AppDialog {
    id: root

    required property QuotationCreateViewState createState
    required property int row

    preferredWidth: 380

    Item {
        width: parent.width
        height: content.implicitHeight + 48
        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14
            Label { text: "تعديل سعر البيع"; font.bold: true; font.pixelSize: 19 }
            TextField {
                id: price
                objectName: "priceField"
                Layout.fillWidth: true
                placeholderText: "السعر الجديد"
                text: root.createState.priceEditText(root.row)
                horizontalAlignment: TextInput.AlignLeft
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                Component.onCompleted: { forceActiveFocus(); selectAll() }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Item { Layout.fillWidth: true }
                Button { objectName: "cancelButton"; text: "إلغاء"; flat: true; onClicked: root.close(undefined) }
                Button {
                    objectName: "confirmButton"
                    text: "حفظ"
                    highlighted: true
                    font.bold: true
                    onClicked: { root.createState.setPriceText(root.row, price.text); root.close(true) }
                }
            }
        }
    }
}
