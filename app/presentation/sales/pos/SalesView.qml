import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The point of sale: the search row, the category chips, the products as a grid or a list (only the visible cells
// are made, so a large catalogue scrolls smoothly) and the cart summary bar; staff without the sales permission see
// only the refusal. Every rule is in SalesViewState and the sales controller.
//
// A USB scanner types into the search box, so the box holds the focus whenever the screen shows with no sheet over
// it; characters typed while another control of the screen has the focus go to the box too. F12 opens the checkout
// from anywhere on the screen, and Down goes from the box to the cart's lines.
Rectangle {
    id: root

    readonly property var sales: viewState.sales
    readonly property string layoutMode: viewState.layoutMode
    readonly property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property bool hasProducts: viewState.products !== null && viewState.products.count > 0

    color: AppTheme.background

    SalesViewState {
        id: viewState
    }

    function focusSearch() {
        if (root.visible && viewState.canSell && Navigator.depth === 0)
            search.input.forceActiveFocus()
    }

    onVisibleChanged: focusSearch()
    Connections {
        target: Navigator
        function onRoutesChanged() { if (Navigator.depth === 0) Qt.callLater(root.focusSearch) }
    }
    Connections {
        target: viewState
        function onCanSellChanged() { root.focusSearch() }
    }
    Connections {
        target: root.Window.window
        function onActiveChanged() { if (root.Window.window.active) root.focusSearch() }
    }

    Shortcut {
        sequence: "F12"
        enabled: root.visible && viewState.canSell && Navigator.depth === 0
        onActivated: if (viewState.lineCount > 0) viewState.openCheckout()
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Down && search.input.activeFocus && viewState.lineCount > 0) {
            cartChips.forceActiveFocus(Qt.TabFocusReason)
            event.accepted = true
        } else if (event.text.length === 1 && event.text >= " " && !search.input.activeFocus
                   && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier))) {
            search.input.forceActiveFocus()
            search.input.insert(search.input.length, event.text)
            if (root.sales) root.sales.catalogue.productSearch = search.text
            event.accepted = true
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.focusSearch()
    }

    Column {
        objectName: "permissionGate"
        visible: !viewState.canSell
        anchors.centerIn: parent
        spacing: 12
        MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue897"; size: 80; color: AppTheme.border }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "ليس لديك صلاحية للوصول"
            font.bold: true
            font.pixelSize: 18
            color: AppTheme.mutedText
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "يرجى التواصل مع مدير النظام لتفعيل الصلاحية"
            color: AppTheme.mutedText
        }
    }

    ColumnLayout {
        objectName: "salesContent"
        visible: viewState.canSell
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            FormField {
                id: search
                objectName: "productSearch"
                Layout.fillWidth: true
                placeholder: "ابحث عن منتج..."
                icon: "\ue8b6"
                text: root.sales ? root.sales.catalogue.productSearch : ""
                onEdited: if (root.sales) root.sales.catalogue.productSearch = text
                // A USB scanner types the code and Enter: the code is looked up at once rather than after the pause.
                // A name that stays in the box is selected, so that a scan after it replaces it.
                onAccepted: {
                    if (!root.sales) return
                    root.sales.barcodes.submitCode(text)
                    if (search.text.length > 0) search.input.selectAll()
                }
                HoverHandler { id: searchHover }
                ToolTip.visible: searchHover.hovered
                ToolTip.delay: 600
                ToolTip.text: "امسح الباركود أو اكتبه ثم Enter • ↓ أصناف السلة • F12 الدفع"
                ToolButton {
                    objectName: "clearSearch"
                    visible: search.text.length > 0
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\ue5c9"
                    font.family: AppTheme.iconFont
                    font.pixelSize: 20
                    Material.foreground: AppTheme.mutedText
                    onClicked: if (root.sales) root.sales.catalogue.productSearch = ""
                }
            }
            RoundButton {
                objectName: "scanButton"
                radius: AppTheme.controlRadius
                text: "\uf206"
                font.family: AppTheme.iconFont
                font.pixelSize: 22
                ToolTip.visible: hovered
                ToolTip.text: "مسح باركود"
                onClicked: viewState.openScanner()
            }
            RoundButton {
                objectName: "layoutButton"
                radius: AppTheme.controlRadius
                text: "\ue429"
                font.family: AppTheme.iconFont
                font.pixelSize: 22
                ToolTip.visible: hovered
                ToolTip.text: "نمط العرض والترتيب"
                onClicked: viewState.openArrangement()
            }
            RoundButton {
                objectName: "quickSaleButton"
                radius: AppTheme.controlRadius
                text: "\ue3e7"
                font.family: AppTheme.iconFont
                font.pixelSize: 22
                ToolTip.visible: hovered
                ToolTip.text: "بيع سريع (منتج غير مسجل)"
                onClicked: viewState.openQuickSale()
            }
            RoundButton {
                objectName: "historyButton"
                radius: AppTheme.controlRadius
                text: "\ue889"
                font.family: AppTheme.iconFont
                font.pixelSize: 22
                ToolTip.visible: hovered
                ToolTip.text: "سجل المبيعات"
                onClicked: viewState.openHistory()
            }
        }

        Rectangle {
            objectName: "editBanner"
            visible: viewState.editing
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            radius: AppTheme.controlRadius
            color: AppTheme.cautionTint
            border.color: AppTheme.warning
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 8
                MaterialIcon { icon: "\ue3c9"; size: 20; color: AppTheme.cautionText }
                Label {
                    Layout.fillWidth: true
                    text: "تعديل فاتورة محفوظة: التغييرات تُحفظ على الفاتورة نفسها عند التأكيد"
                    elide: Text.ElideRight
                    font.bold: true
                    color: AppTheme.cautionText
                }
            }
        }

        Rectangle {
            objectName: "warehouseBar"
            visible: viewState.showsWarehouses
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            radius: AppTheme.controlRadius
            color: AppTheme.surface
            border.color: Qt.alpha(AppTheme.brand, 0.35)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 8
                spacing: 8
                MaterialIcon { icon: "\ue1db"; size: 22; color: AppTheme.primary }
                Label { text: "مخزن البيع الحالي:"; font.bold: true; color: AppTheme.text }
                ComboBox {
                    objectName: "warehouseChoice"
                    Layout.fillWidth: true
                    model: viewState.warehouseNames
                    currentIndex: viewState.warehouseIndex
                    onActivated: index => viewState.chooseWarehouse(index)
                }
            }
        }

        ListView {
            objectName: "categoryChips"
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            orientation: ListView.Horizontal
            spacing: 8
            model: root.sales ? root.sales.catalogue.categories : []
            delegate: Button {
                required property string modelData
                readonly property bool selected: root.sales && root.sales.catalogue.selectedCategory === modelData
                objectName: "category_" + modelData
                text: modelData
                flat: !selected
                highlighted: selected
                Material.background: selected ? AppTheme.primary : AppTheme.surface
                Material.foreground: selected ? AppTheme.onAccent : AppTheme.text
                onClicked: root.sales.catalogue.selectedCategory = modelData
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                objectName: "emptyProducts"
                visible: !root.hasProducts
                anchors.centerIn: parent
                spacing: 8
                MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue8b6"; size: 56; color: AppTheme.border }
                Label { text: "لم يتم العثور على منتجات"; color: AppTheme.mutedText }
            }

            GridView {
                id: grid
                objectName: "productGrid"
                readonly property int columns: viewState.columnsFor(root.layoutMode, root.windowWidth)
                readonly property int gap: viewState.spacingFor(root.layoutMode)
                visible: root.layoutMode !== "list" && root.hasProducts
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.DragOverBounds
                cellWidth: Math.floor(width / columns)
                cellHeight: cellWidth / viewState.aspectFor(root.layoutMode)
                bottomMargin: 100
                model: visible ? viewState.products : null
                delegate: SaleProductCard {
                    width: grid.cellWidth - grid.gap
                    height: grid.cellHeight - grid.gap
                    compact: root.layoutMode === "grid4"
                    currency: viewState.currency
                    onTapped: viewState.tapProduct(index, false)
                }
            }

            ListView {
                id: list
                objectName: "productList"
                visible: root.layoutMode === "list" && root.hasProducts
                anchors.fill: parent
                clip: true
                spacing: 8
                bottomMargin: 100
                boundsBehavior: Flickable.DragOverBounds
                model: visible ? viewState.products : null
                delegate: SaleProductRow {
                    width: list.width
                    currency: viewState.currency
                    onTapped: viewState.tapProduct(index, true)
                }
            }
        }

        Rectangle {
            objectName: "cartSummary"
            visible: viewState.lineCount > 0
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: 1000
            Layout.preferredHeight: summary.implicitHeight + 24
            radius: AppTheme.cardRadius
            color: AppTheme.surface
            border.color: AppTheme.border

            ColumnLayout {
                id: summary
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8
                // The cart's lines from the keyboard: arrows move between them, + and - change the quantity, Enter
                // opens the quantity sheet, Delete removes the line and Up goes back to the search box.
                ListView {
                    id: cartChips
                    objectName: "cartChips"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    orientation: ListView.Horizontal
                    spacing: 6
                    clip: true
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    highlightFollowsCurrentItem: true
                    model: viewState.cart
                    onCountChanged: {
                        if (currentIndex >= count) currentIndex = count - 1
                        if (count === 0 && activeFocus) root.focusSearch()
                    }
                    onActiveFocusChanged: if (activeFocus && currentIndex < 0) currentIndex = 0
                    HoverHandler { id: chipsHover }
                    ToolTip.visible: chipsHover.hovered || (activeFocus && Navigator.depth === 0)
                    ToolTip.delay: 600
                    ToolTip.text: "← → التنقل • + / - الكمية • Enter تعديل الكمية • Delete حذف • ↑ البحث"
                    Keys.onPressed: event => {
                        const row = currentIndex
                        if (row < 0 || !root.sales) return
                        if (event.key === Qt.Key_Plus || event.key === Qt.Key_Equal)
                            root.sales.updateQuantity(row, 1)
                        else if (event.key === Qt.Key_Minus)
                            root.sales.updateQuantity(row, -1)
                        else if (event.key === Qt.Key_Delete)
                            root.sales.setQuantity(row, 0)
                        else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                            viewState.editQuantity(row)
                        else if (event.key === Qt.Key_Up)
                            root.focusSearch()
                        else
                            return
                        event.accepted = true
                    }
                    delegate: Rectangle {
                        required property int index
                        required property string name
                        required property double quantity
                        objectName: "cartChip"
                        height: 30
                        width: chipRow.implicitWidth + 16
                        radius: 15
                        color: AppTheme.primaryTint
                        border.color: AppTheme.primary
                        border.width: cartChips.activeFocus && ListView.isCurrentItem ? 2 : 0
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 6
                            Rectangle {
                                width: Math.max(22, quantityLabel.implicitWidth + 8)
                                height: 22
                                radius: 11
                                color: AppTheme.primary
                                Label {
                                    id: quantityLabel
                                    anchors.centerIn: parent
                                    text: viewState.quantityText(quantity)
                                    color: AppTheme.onAccent
                                    font.pixelSize: 11
                                }
                            }
                            Label { text: name; font.bold: true; color: AppTheme.text; anchors.verticalCenter: parent.verticalCenter }
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.border }
                RowLayout {
                    Layout.fillWidth: true
                    ColumnLayout {
                        spacing: 2
                        Label { text: "إجمالي الفاتورة"; font.bold: true; color: AppTheme.text }
                        Label {
                            objectName: "cartTotal"
                            text: viewState.totalText
                            font.pixelSize: 22
                            font.bold: true
                            color: AppTheme.success
                        }
                    }
                    Item { Layout.fillWidth: true }
                    Button {
                        objectName: "openCart"
                        highlighted: true
                        Material.background: AppTheme.primary
                        text: "السلة (" + viewState.lineCount + ")"
                        ToolTip.visible: hovered
                        ToolTip.text: "الدفع (F12)"
                        onClicked: viewState.openCheckout()
                    }
                    RoundButton {
                        objectName: "clearCart"
                        text: "\ue872"
                        font.family: AppTheme.iconFont
                        font.pixelSize: 20
                        Material.background: AppTheme.error
                        Material.foreground: AppTheme.onAccent
                        onClicked: viewState.clearCart()
                    }
                }
            }
        }
    }

    Component.onCompleted: {
        if (root.sales && root.sales.openCartOnNextBuild) {
            root.sales.openCartOnNextBuild = false
            Qt.callLater(viewState.openCheckout)
        }
        focusSearch()
    }
}
