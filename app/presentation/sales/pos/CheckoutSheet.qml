import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The checkout: date, customer, payment type and method, discount, the lines with their unit, quantity and price
// tiers, the totals, confirm and clear. It holds nothing of its own: every figure and rule is in CheckoutState and
// the sales controller, so closing and opening it again shows the same checkout. Every control takes the focus by Tab
// in reading order and Space or Enter; Ctrl+Enter confirms from anywhere in the sheet.
BottomSheet {
    id: root

    property CheckoutState checkout
    readonly property var sales: checkout ? checkout.sales : null
    readonly property string paymentType: sales ? sales.paymentType : ""

    maxHeightRatio: 0.85

    Connections {
        target: root.checkout
        function onSaved() { root.close(undefined) }
    }

    Keys.onPressed: event => {
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && (event.modifiers & Qt.ControlModifier)) {
            if (root.checkout && confirmButton.enabled) root.checkout.confirm()
            event.accepted = true
        }
    }

    RowLayout {
        x: 20
        width: parent.width - 40
        Label { text: "سلة المبيعات"; font.bold: true; font.pixelSize: 19; color: AppTheme.text; Layout.fillWidth: true }
        Rectangle {
            objectName: "editModeBadge"
            visible: root.sales !== null && root.sales.isEditMode
            width: editLabel.implicitWidth + 16
            height: 26
            radius: 13
            color: AppTheme.cautionTint
            Label { id: editLabel; anchors.centerIn: parent; text: "تعديل فاتورة محفوظة"; color: AppTheme.cautionText; font.bold: true }
        }
        ToolButton {
            objectName: "closeCheckout"
            text: "\ue5cd"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            onClicked: root.close(undefined)
        }
    }
    Rectangle { width: parent.width; height: 1; color: AppTheme.border }

    Flickable {
        id: scroller
        width: parent.width
        height: Math.min(content.implicitHeight, root.height * root.maxHeightRatio - 90)
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            x: 20
            width: scroller.width - 40
            spacing: 12

            Item { Layout.preferredHeight: 2 }
            Tile {
                id: dateRow
                objectName: "pickSaleDate"
                readonly property bool chosen: root.checkout !== null && root.checkout.dateChosen
                Layout.preferredHeight: 52
                Layout.preferredWidth: dateContent.implicitWidth + 24
                selected: chosen
                ToolTip.visible: hovered
                ToolTip.text: "تغيير تاريخ الفاتورة"
                onClicked: root.checkout.pickDate()
                RowLayout {
                    id: dateContent
                    anchors.centerIn: parent
                    spacing: 10
                    MaterialIcon { icon: "\ue935"; color: AppTheme.primary }
                    ColumnLayout {
                        spacing: 0
                        Label {
                            text: dateRow.chosen ? "تاريخ الفاتورة (محدد)" : "تاريخ الفاتورة"
                            font.pixelSize: 11
                            color: dateRow.chosen ? AppTheme.primary : AppTheme.mutedText
                        }
                        Label { objectName: "saleDate"; text: root.checkout ? root.checkout.dateText : ""; font.bold: true; color: AppTheme.text }
                    }
                    MaterialIcon { icon: "\ue3c9"; size: 18; color: AppTheme.mutedText }
                }
            }

            Tile {
                id: customerBox
                objectName: "customerBox"
                readonly property bool chosen: root.checkout !== null && root.checkout.hasCustomer
                Layout.fillWidth: true
                Layout.preferredHeight: 64
                selected: chosen
                onClicked: root.checkout.chooseCustomer()
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 10
                    MaterialIcon {
                        icon: customerBox.chosen ? "\ue7fd" : "\ue7fe"
                        color: customerBox.chosen ? AppTheme.primary : AppTheme.mutedText
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            objectName: "customerName"
                            text: root.checkout ? root.checkout.customerName : ""
                            font.bold: true
                            color: customerBox.chosen ? AppTheme.text : AppTheme.mutedText
                        }
                        Label {
                            visible: root.checkout !== null && root.checkout.hasCustomer
                            text: root.checkout ? root.checkout.customerPhone + "  •  " + root.checkout.customerBalance : ""
                            font.pixelSize: 12
                            color: root.checkout && root.checkout.customerOwes ? AppTheme.error : AppTheme.success
                        }
                    }
                    MaterialIcon { visible: !customerBox.chosen; icon: "\ue5cb"; color: AppTheme.mutedText }
                    ToolButton {
                        objectName: "clearCustomer"
                        visible: customerBox.chosen
                        text: "\ue5cd"
                        font.family: AppTheme.iconFont
                        onClicked: root.checkout.clearCustomer()
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: [
                        { key: "cash", label: "نقداً", icon: "\ue227" },
                        { key: "credit", label: "آجل", icon: "\ue192" },
                        { key: "partial", label: "جزئي", icon: "\ue8d4" }
                    ]
                    Tile {
                        id: paymentTile
                        required property var modelData
                        objectName: "payment_" + modelData.key
                        Layout.fillWidth: true
                        Layout.preferredHeight: 64
                        selected: root.paymentType === modelData.key
                        tint: selected ? AppTheme.primaryTint : "transparent"
                        onClicked: root.sales.paymentType = modelData.key
                        Column {
                            anchors.centerIn: parent
                            MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: paymentTile.modelData.icon; color: AppTheme.primary }
                            Label { anchors.horizontalCenter: parent.horizontalCenter; text: paymentTile.modelData.label; font.bold: paymentTile.selected; color: AppTheme.text }
                        }
                    }
                }
            }
            FormField {
                objectName: "paidAmount"
                visible: root.paymentType === "partial"
                Layout.fillWidth: true
                leftToRight: true
                placeholder: "المبلغ المدفوع"
                icon: "\ue263"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: root.sales ? root.sales.paidAmountText : ""
                onEdited: root.sales.paidAmountText = text
            }
            Flow {
                objectName: "paymentMethods"
                visible: root.paymentType === "cash" || root.paymentType === "partial"
                Layout.fillWidth: true
                spacing: 6
                Label { text: "طريقة التحصيل:"; font.bold: true; color: AppTheme.text; height: 36; verticalAlignment: Text.AlignVCenter }
                Repeater {
                    model: ["نقداً", "فودافون كاش", "اتصالات كاش", "انستاباي", "حساب البنك"]
                    Button {
                        required property string modelData
                        readonly property bool selected: root.sales !== null && root.sales.paymentMethod === modelData
                        text: (selected ? "✓ " : "") + modelData
                        flat: !selected
                        highlighted: selected
                        onClicked: root.sales.paymentMethod = modelData
                    }
                }
            }

            RowLayout {
                spacing: 8
                FormField {
                    objectName: "discount"
                    Layout.preferredWidth: 180
                    leftToRight: true
                    placeholder: "قيمة الخصم"
                    icon: "\ue54e"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: root.sales ? root.sales.discountText : ""
                    onEdited: root.sales.discountText = text
                }
                Repeater {
                    model: [{ key: "amount" }, { key: "percent" }]
                    Button {
                        required property var modelData
                        objectName: "discount_" + modelData.key
                        text: modelData.key === "percent" ? "%" : (root.checkout ? root.checkout.currency : "")
                        highlighted: root.sales !== null && root.sales.discountType === modelData.key
                        onClicked: root.sales.discountType = modelData.key
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.border }

            Repeater {
                objectName: "checkoutLines"
                model: root.checkout ? root.checkout.cart : null
                delegate: Rectangle {
                    id: line
                    required property int index
                    required property string name
                    readonly property int revision: root.checkout ? root.checkout.revision : 0
                    objectName: "checkoutLine"
                    Layout.fillWidth: true
                    Layout.preferredHeight: lineColumn.implicitHeight + 20
                    radius: AppTheme.rowRadius
                    color: AppTheme.background
                    border.color: AppTheme.border
                    ColumnLayout {
                        id: lineColumn
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            Label { text: line.name; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true; color: AppTheme.text }
                            Rectangle {
                                readonly property bool carton: line.revision >= 0 && root.checkout.isCartonLine(line.index)
                                width: unitLabel.implicitWidth + 14
                                height: 24
                                radius: AppTheme.controlRadius
                                color: carton ? AppTheme.cautionTint : AppTheme.skyTint
                                Label {
                                    id: unitLabel
                                    anchors.centerIn: parent
                                    text: line.revision >= 0 ? root.checkout.unitBadge(line.index) : ""
                                    color: parent.carton ? AppTheme.cautionText : AppTheme.skyText
                                    font.bold: true
                                    font.pixelSize: 12
                                }
                            }
                            RoundButton {
                                objectName: "minus"
                                text: "\ue15b"
                                font.family: AppTheme.iconFont
                                onClicked: root.sales.updateQuantity(line.index, -1)
                            }
                            Button {
                                objectName: "quantityChip"
                                text: (line.revision >= 0 ? root.checkout.quantityText(line.index) : "") + " ✎"
                                flat: true
                                onClicked: root.checkout.editQuantity(line.index)
                            }
                            RoundButton {
                                objectName: "plus"
                                text: "\ue145"
                                font.family: AppTheme.iconFont
                                onClicked: root.sales.updateQuantity(line.index, 1)
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            Repeater {
                                model: line.revision >= 0 ? root.checkout.tiersOf(line.index) : []
                                Tile {
                                    id: tier
                                    required property var modelData
                                    objectName: "tier_" + modelData.key
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: 48
                                    corner: 10
                                    selected: modelData.selected
                                    tint: selected ? AppTheme.primary : "transparent"
                                    onClicked: root.checkout.chooseTier(line.index, modelData.key)
                                    Column {
                                        anchors.centerIn: parent
                                        Label { anchors.horizontalCenter: parent.horizontalCenter; text: tier.modelData.label; font.pixelSize: 11; color: tier.selected ? AppTheme.onAccent : AppTheme.mutedText }
                                        Label { anchors.horizontalCenter: parent.horizontalCenter; text: tier.modelData.priceText; font.bold: true; color: tier.selected ? AppTheme.onAccent : AppTheme.text }
                                    }
                                }
                            }
                            Button {
                                objectName: "customPrice"
                                readonly property bool selected: line.revision >= 0 && root.checkout.customSelected(line.index)
                                text: "✎ " + (line.revision >= 0 ? root.checkout.customText(line.index) : "")
                                highlighted: selected
                                onClicked: root.checkout.editPrice(line.index)
                            }
                        }
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.border }

            TotalRow { visible: root.checkout !== null && root.checkout.showsDiscount; label: "المجموع قبل الخصم"; figure: root.checkout ? root.checkout.subtotalText : "" }
            TotalRow {
                objectName: "discountRow"
                visible: root.checkout !== null && root.checkout.showsDiscount
                label: root.checkout ? root.checkout.discountLabel : ""
                figure: root.checkout ? root.checkout.discountAmountText : ""
                tone: AppTheme.orange
            }
            TotalRow {
                objectName: "finalTotal"
                label: "الإجمالي النهائي"
                figure: root.checkout ? root.checkout.finalText : ""
                tone: AppTheme.success
                size: 22
            }
            TotalRow { visible: root.paymentType === "partial"; label: "المدفوع:"; figure: root.checkout ? root.checkout.paidText : "" }
            TotalRow {
                objectName: "remaining"
                visible: root.paymentType === "partial"
                label: "المتبقي (الآجل):"
                figure: root.checkout ? root.checkout.remainingText : ""
                tone: AppTheme.error
            }
            TotalRow {
                visible: (root.paymentType === "cash" || root.paymentType === "partial") && root.sales.paymentMethod.length > 0
                label: "طريقة التحصيل:"
                figure: root.sales ? root.sales.paymentMethod : ""
            }

            Button {
                id: confirmButton
                objectName: "confirmSale"
                Layout.fillWidth: true
                Layout.preferredHeight: 54
                highlighted: true
                enabled: root.sales !== null && !root.sales.isProcessing
                Material.background: AppTheme.success
                text: "تأكيد وإتمام البيع"
                font.bold: true
                ToolTip.visible: hovered
                ToolTip.text: "Ctrl+Enter"
                onClicked: root.checkout.confirm()
            }
            Button {
                objectName: "emptyCart"
                Layout.fillWidth: true
                flat: true
                Material.foreground: AppTheme.error
                text: "إفراغ السلة"
                onClicked: if (root.checkout.clearCart()) root.close(undefined)
            }
            Item { Layout.preferredHeight: 8 }
        }
    }

    // A choice drawn as an outlined box: Space or Enter presses it like a button, and the focus thickens its outline.
    component Tile: AbstractButton {
        id: tile
        default property alias content: face.data
        property bool selected: false
        property color tint: AppTheme.background
        property real corner: 14
        padding: 0
        focusPolicy: Qt.StrongFocus
        background: Rectangle {
            id: face
            radius: tile.corner
            color: tile.tint
            border.color: tile.selected || tile.visualFocus ? AppTheme.primary : AppTheme.border
            border.width: tile.visualFocus ? 2.5 : tile.selected ? 2 : 1
            Behavior on color { ColorAnimation { duration: 180 } }
        }
    }

    component TotalRow: RowLayout {
        property string label
        property string figure
        property color tone: AppTheme.text
        property int size: 15
        Layout.fillWidth: true
        Label { text: parent.label; color: AppTheme.text; Layout.fillWidth: true }
        Label { objectName: "figure"; text: parent.figure; color: parent.tone; font.bold: true; font.pixelSize: parent.size }
    }
}
