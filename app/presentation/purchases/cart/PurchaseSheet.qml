import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The purchase sheet of one supplier account in three tabs: the products to choose from, the lines of the cart,
// and the payment with the totals and the save. It holds nothing of its own but the showing's search, chip, date and
// discount text (PurchaseSheetState); the cart stays in the account when the sheet closes.
BottomSheet {
    id: root

    required property string accountKey
    readonly property real bodyHeight: root.height * root.maxHeightRatio - 150

    maxHeightRatio: 0.9

    PurchaseSheetState {
        id: sheet
        accountKey: root.accountKey
        // A scanned code that names one product opens its quantity, as a scanner's Enter does.
        onScanned: if (sheet.products.count === 1) root.openQuantity(sheet.firstProductId())
        onSaved: purchase => {
            Navigator.showDialog("PostPurchaseDialog", {accountKey: root.accountKey, purchase: purchase})
            root.close(purchase)
        }
    }

    function openQuantity(productId) {
        Navigator.showDialog("PurchaseQuantityDialog", {sheet: sheet, productId: productId})
    }
    function openEdit(index, field, title, value) {
        Navigator.showDialog("PurchaseEditDialog", {sheet: sheet, index: index, field: field, title: title, value: value})
    }

    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 10
        MaterialIcon { icon: "\ue8cc"; size: 24; color: AppTheme.primary }
        Label {
            objectName: "sheetTitle"
            Layout.fillWidth: true
            text: sheet.title
            font.bold: true
            font.pixelSize: 18
            elide: Text.ElideRight
            color: AppTheme.text
        }
        ToolButton {
            objectName: "closePurchase"
            text: "\ue5cd"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            onClicked: root.close(undefined)
        }
    }
    TabBar {
        id: tabs
        objectName: "purchaseTabs"
        width: parent.width
        TabButton { objectName: "productsTab"; text: "بيانات المنتج" }
        TabButton { objectName: "cartTab"; text: "المنتجات المضافة" }
        TabButton { objectName: "paymentTab"; text: "بيانات الدفع" }
    }

    StackLayout {
        width: parent.width
        height: root.bodyHeight
        currentIndex: tabs.currentIndex

        // Product selection.
        ColumnLayout {
            spacing: 10
            Item { Layout.preferredHeight: 2 }
            RowLayout {
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 8
                FormField {
                    id: search
                    objectName: "productSearch"
                    Layout.fillWidth: true
                    placeholder: "ابحث بالاسم أو الباركود..."
                    icon: "\ue8b6"
                    text: sheet.search
                    onEdited: sheet.search = text
                    // A scanner types the code and Enter: the code is looked up at once and its product's quantity opens.
                    onAccepted: {
                        const productId = sheet.submitCode(text)
                        if (productId.length > 0) root.openQuantity(productId)
                    }
                    Component.onCompleted: input.forceActiveFocus()
                    ToolButton {
                        objectName: "clearProductSearch"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: sheet.search.length > 0
                        text: "\ue5cd"
                        font.family: AppTheme.iconFont
                        Material.foreground: AppTheme.mutedText
                        onClicked: sheet.search = ""
                    }
                }
                RoundButton {
                    objectName: "scanProduct"
                    text: "\uf206"
                    font.family: AppTheme.iconFont
                    font.pixelSize: 22
                    ToolTip.visible: hovered
                    ToolTip.text: "مسح باركود"
                    onClicked: sheet.scan()
                }
                RoundButton {
                    objectName: "newProduct"
                    text: "\ue145"
                    font.family: AppTheme.iconFont
                    font.pixelSize: 22
                    highlighted: true
                    ToolTip.visible: hovered
                    ToolTip.text: "منتج جديد"
                    onClicked: sheet.newProduct()
                }
            }
            ListView {
                objectName: "categoryChips"
                Layout.fillWidth: true
                Layout.preferredHeight: 42
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                model: sheet.categories
                delegate: Button {
                    required property string modelData
                    objectName: "chip_" + modelData
                    height: 40
                    text: modelData
                    highlighted: sheet.category === modelData
                    flat: !highlighted
                    onClicked: sheet.category = modelData
                }
            }
            GridView {
                id: grid
                objectName: "productGrid"
                readonly property int columns: width >= 760 ? 4 : width >= 520 ? 3 : 2
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                clip: true
                cellWidth: width / columns
                // A card as tall as its content on the desktop, not the phone's tall ratio.
                cellHeight: 176
                model: sheet.products
                delegate: Item {
                    id: cell
                    required property string productId
                    required property string name
                    required property string category
                    required property string stock
                    required property bool lowStock
                    required property string inCart
                    required property string cost
                    width: grid.cellWidth
                    height: grid.cellHeight
                    Rectangle {
                        objectName: "productCard"
                        property string productName: cell.name
                        anchors.fill: parent
                        anchors.margins: 5
                        radius: AppTheme.rowRadius
                        color: AppTheme.card
                        border.color: cell.inCart.length > 0 ? AppTheme.primary : AppTheme.border
                        border.width: cell.inCart.length > 0 ? 2 : 1
                        MouseArea { anchors.fill: parent; onClicked: root.openQuantity(cell.productId) }
                        ColumnLayout {
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 4
                            RowLayout {
                                Layout.fillWidth: true
                                Rectangle {
                                    Layout.preferredWidth: Math.min(categoryLabel.implicitWidth + 12, 140)
                                    implicitHeight: 22
                                    radius: AppTheme.smallRadius
                                    color: AppTheme.primaryTint
                                    Label {
                                        id: categoryLabel
                                        anchors.fill: parent
                                        anchors.leftMargin: 6
                                        anchors.rightMargin: 6
                                        verticalAlignment: Text.AlignVCenter
                                        text: cell.category
                                        elide: Text.ElideRight
                                        font.pixelSize: 11
                                        color: AppTheme.primary
                                    }
                                }
                                Item { Layout.fillWidth: true }
                                Rectangle {
                                    objectName: "inCartBadge"
                                    visible: cell.inCart.length > 0
                                    implicitWidth: inCartLabel.implicitWidth + 12
                                    implicitHeight: 22
                                    radius: 11
                                    color: AppTheme.primary
                                    Label { id: inCartLabel; anchors.centerIn: parent; text: cell.inCart; font.pixelSize: 11; font.bold: true; color: AppTheme.onAccent }
                                }
                            }
                            Label {
                                Layout.fillWidth: true
                                text: cell.name
                                font.bold: true
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                                color: AppTheme.text
                            }
                            Label {
                                text: cell.stock
                                font.pixelSize: 12
                                color: cell.lowStock ? AppTheme.warning : AppTheme.mutedText
                            }
                            Item { Layout.fillHeight: true }
                            RowLayout {
                                Layout.fillWidth: true
                                Column {
                                    Layout.fillWidth: true
                                    Label { text: "التكلفة"; font.pixelSize: 11; color: AppTheme.mutedText }
                                    Label { text: cell.cost; font.bold: true; color: AppTheme.primary }
                                }
                                MaterialIcon { icon: "\ue147"; size: 26; color: AppTheme.primary }
                            }
                        }
                    }
                }
            }
            Column {
                objectName: "noProducts"
                visible: sheet.products.count === 0
                Layout.alignment: Qt.AlignHCenter
                Layout.fillHeight: true
                spacing: 8
                MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue8b6"; size: 56; color: AppTheme.mutedText }
                Label { text: "لا توجد منتجات مطابقة"; color: AppTheme.mutedText }
            }
        }

        // Cart review.
        Item {
            ListView {
                id: lines
                objectName: "cartLines"
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12
                clip: true
                model: sheet.lines
                delegate: Rectangle {
                    id: line
                    required property string name
                    required property string total
                    required property string quantity
                    required property string cost
                    required property string price
                    required property int index
                    objectName: "cartLine"
                    width: lines.width
                    height: lineColumn.implicitHeight + 24
                    radius: AppTheme.rowRadius
                    color: AppTheme.card
                    border.color: AppTheme.border
                    ColumnLayout {
                        id: lineColumn
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 10
                        RowLayout {
                            Layout.fillWidth: true
                            Column {
                                Layout.fillWidth: true
                                Label { text: line.name; font.bold: true; color: AppTheme.text }
                                Label { objectName: "lineTotal"; text: line.total; font.pixelSize: 12; color: AppTheme.mutedText }
                            }
                            ToolButton {
                                objectName: "removeLine"
                                text: "\ue872"
                                font.family: AppTheme.iconFont
                                Material.foreground: AppTheme.error
                                onClicked: sheet.removeLine(line.index)
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            InputCard { objectName: "lineQuantity"; caption: "الكمية"; icon: "\ue1db"; value: line.quantity; onTapped: root.openEdit(line.index, "quantity", "تعديل الكمية", line.quantity) }
                            InputCard { objectName: "lineCost"; caption: "التكلفة"; icon: "\ue8a1"; value: line.cost; onTapped: root.openEdit(line.index, "cost", "سعر التكلفة", line.cost) }
                            InputCard { objectName: "linePrice"; caption: "البيع"; icon: "\ue227"; tone: AppTheme.info; value: line.price; onTapped: root.openEdit(line.index, "price", "سعر البيع", line.price) }
                        }
                    }
                }
            }
            Column {
                objectName: "emptyCart"
                anchors.centerIn: parent
                visible: sheet.lines.count === 0
                spacing: 8
                MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue8cc"; size: 64; color: AppTheme.mutedText }
                Label { anchors.horizontalCenter: parent.horizontalCenter; text: "السلة فارغة"; font.bold: true; color: AppTheme.text }
                Label { anchors.horizontalCenter: parent.horizontalCenter; text: "قم بإضافة منتجات من التبويب الأول"; color: AppTheme.mutedText }
            }
        }

        // Payment and saving.
        Flickable {
            id: checkout
            contentHeight: payment.implicitHeight + 24
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: payment
                x: 16
                y: 12
                width: checkout.width - 32
                spacing: 12

                ItemDelegate {
                    objectName: "purchaseDate"
                    Layout.fillWidth: true
                    background: Rectangle { radius: AppTheme.rowRadius; color: AppTheme.card; border.color: AppTheme.border }
                    contentItem: RowLayout {
                        spacing: 10
                        MaterialIcon { icon: "\ue935"; color: AppTheme.primary }
                        Column {
                            Layout.fillWidth: true
                            Label { text: "تاريخ الفاتورة"; font.pixelSize: 11; color: AppTheme.mutedText }
                            Label { objectName: "dateText"; text: sheet.dateText; font.bold: true; color: AppTheme.text }
                        }
                        MaterialIcon { icon: "\ue742"; color: AppTheme.mutedText }
                    }
                    onClicked: sheet.pickDate()
                }

                Label { text: "طريقة الدفع"; font.bold: true; color: AppTheme.text }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: [{key: "cash", label: "نقداً", icon: "\ue227"},
                                {key: "credit", label: "آجل", icon: "\ue192"},
                                {key: "partial", label: "جزئي", icon: "\ue8d4"}]
                        Rectangle {
                            required property var modelData
                            readonly property bool selected: sheet.paymentType === modelData.key
                            objectName: "payment_" + modelData.key
                            Layout.fillWidth: true
                            Layout.preferredHeight: 64
                            radius: AppTheme.rowRadius
                            color: selected ? AppTheme.primaryTint : "transparent"
                            border.color: selected ? AppTheme.primary : AppTheme.border
                            border.width: selected ? 2 : 1
                            MouseArea { anchors.fill: parent; onClicked: sheet.paymentType = modelData.key }
                            Column {
                                anchors.centerIn: parent
                                MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: modelData.icon; color: parent.parent.selected ? AppTheme.primary : AppTheme.mutedText }
                                Label { anchors.horizontalCenter: parent.horizontalCenter; text: modelData.label; font.bold: parent.parent.selected; color: parent.parent.selected ? AppTheme.primary : AppTheme.text }
                            }
                        }
                    }
                }
                FormField {
                    objectName: "paidAmount"
                    visible: sheet.paymentType === "partial"
                    Layout.fillWidth: true
                    leftToRight: true
                    placeholder: "المبلغ المدفوع"
                    icon: "\ue263"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: sheet.paidText
                    onEdited: sheet.paidText = text
                }
                FormField {
                    objectName: "reference"
                    Layout.fillWidth: true
                    placeholder: "رقم الفاتورة المرجعي (اختياري)"
                    icon: "\ue873"
                    text: sheet.reference
                    onEdited: sheet.reference = text
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    FormField {
                        objectName: "discount"
                        Layout.fillWidth: true
                        leftToRight: true
                        placeholder: "الخصم"
                        icon: "\ue54e"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: sheet.discountText
                        onEdited: sheet.discountText = text
                    }
                    Repeater {
                        model: [{percent: false}, {percent: true}]
                        Button {
                            required property var modelData
                            objectName: modelData.percent ? "discountPercent" : "discountAmount"
                            text: modelData.percent ? "%" : sheet.currency
                            highlighted: sheet.percentDiscount === modelData.percent
                            onClicked: sheet.percentDiscount = modelData.percent
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.border }
                SummaryRow { objectName: "subtotalRow"; label: "الإجمالي"; figure: sheet.subtotal }
                SummaryRow { objectName: "discountRow"; visible: sheet.discount.length > 0; label: "الخصم"; figure: sheet.discount; tone: AppTheme.orange }
                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.border }
                SummaryRow { objectName: "netRow"; label: "الصافي"; figure: sheet.net; tone: AppTheme.primary; size: 22 }
                SummaryRow { objectName: "paidRow"; visible: sheet.paymentType === "partial"; label: "المدفوع:"; figure: sheet.paid; tone: AppTheme.info }
                SummaryRow { objectName: "remainingRow"; visible: sheet.paymentType === "partial"; label: "المتبقي:"; figure: sheet.remaining; tone: AppTheme.error }
                Button {
                    objectName: "savePurchase"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56
                    highlighted: true
                    enabled: !sheet.saving
                    font.bold: true
                    text: "\u2713  حفظ الفاتورة"
                    onClicked: sheet.save()
                }
            }
        }
    }

    component InputCard: Rectangle {
        id: card
        property string caption
        property string icon
        property string value
        property color tone: AppTheme.primary
        signal tapped()
        Layout.fillWidth: true
        Layout.preferredHeight: 58
        radius: AppTheme.controlRadius
        color: AppTheme.background
        border.color: AppTheme.border
        MouseArea { anchors.fill: parent; onClicked: card.tapped() }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            x: 10
            width: parent.width - 20
            spacing: 2
            Row {
                spacing: 4
                MaterialIcon { icon: card.icon; size: 14; color: card.tone }
                Label { text: card.caption; font.pixelSize: 11; color: AppTheme.mutedText }
            }
            Row {
                spacing: 6
                Label { objectName: "value"; text: card.value; font.bold: true; color: AppTheme.text }
                MaterialIcon { icon: "\ue3c9"; size: 14; color: AppTheme.mutedText }
            }
        }
    }
    component SummaryRow: RowLayout {
        property string label
        property string figure
        property color tone: AppTheme.text
        property int size: 15
        Layout.fillWidth: true
        Label { text: parent.label; color: AppTheme.text; Layout.fillWidth: true }
        Label { objectName: "figure"; text: parent.figure; color: parent.tone; font.bold: true; font.pixelSize: parent.size }
    }
}
