import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// How much of one product goes into the purchase: in pieces or, for a product bought by the carton, in cartons. An
// empty field adds one; a refused quantity keeps the dialog open with its reason.
AppDialog {
    id: root

    required property PurchaseSheetState sheet
    required property string productId
    readonly property var choice: sheet ? sheet.quantityChoice(productId) : ({})
    property bool cartons: false

    preferredWidth: 420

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
                Layout.fillWidth: true
                text: "تحديد الكمية: " + (root.choice.name ?? "")
                font.bold: true
                font.pixelSize: 18
                wrapMode: Text.Wrap
            }
            Label { text: "أدخل الكمية المطلوبة لإضافتها للسلة:"; color: AppTheme.mutedText }
            RowLayout {
                visible: root.choice.cartons === true
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: [{cartons: false, label: root.choice.piece ?? ""}, {cartons: true, label: root.choice.carton ?? ""}]
                    delegate: Button {
                        required property var modelData
                        objectName: modelData.cartons ? "cartonChoice" : "pieceChoice"
                        Layout.fillWidth: true
                        text: modelData.label
                        highlighted: root.cartons === modelData.cartons
                        flat: !highlighted
                        onClicked: root.cartons = modelData.cartons
                    }
                }
            }
            FormField {
                id: quantity
                objectName: "quantityField"
                Layout.fillWidth: true
                placeholder: "الكمية"
                icon: "\ue1db"
                leftToRight: true
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                Component.onCompleted: input.forceActiveFocus()
                onAccepted: add.clicked()
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "cancelQuantity"
                    text: "إلغاء"
                    flat: true
                    onClicked: root.close(undefined)
                }
                Button {
                    id: add
                    objectName: "addQuantity"
                    text: "إضافة"
                    font.bold: true
                    highlighted: true
                    onClicked: if (root.sheet.addProduct(root.productId, quantity.text, root.cartons)) root.close(true)
                }
            }
        }
    }
}
