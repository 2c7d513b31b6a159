import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One supplier's account: the balance and its figures, the ledger, the invoices and the products in three tabs, and
// the payment, the new purchase and the other actions at the bottom (SupplierAccountState over the shared
// controller).
Page {
    id: root

    required property var supplier
    property string editPurchaseId: ""

    signal closeRequested()

    SupplierAccountState {
        id: account
        supplier: root.supplier
        editPurchaseId: root.editPurchaseId
        onCloseRequested: root.closeRequested()
    }

    background: Rectangle { color: AppTheme.background }

    header: ScreenBar {
        objectName: "supplierBar"
        title: account.title
        onBack: root.closeRequested()
        ToolButton {
            objectName: "editSupplier"
            text: "\ue3c9"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            Material.foreground: AppTheme.sky
            ToolTip.visible: hovered
            ToolTip.text: "تعديل"
            onClicked: account.editSupplier()
        }
        ToolButton {
            objectName: "deleteSupplier"
            visible: account.canManageVault
            text: "\ue872"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            Material.foreground: AppTheme.error
            ToolTip.visible: hovered
            ToolTip.text: "حذف"
            onClicked: account.askDeleteSupplier()
        }
    }

    component EmptyState: Column {
        id: empty
        property string message
        anchors.centerIn: parent
        spacing: 10
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80; height: 80; radius: 40
            color: Qt.alpha(AppTheme.mutedText, 0.12)
            MaterialIcon { anchors.centerIn: parent; icon: "\ue156"; size: 40; color: AppTheme.mutedText }
        }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: empty.message; color: AppTheme.mutedText }
    }
    component SummaryCard: Rectangle {
        id: summary
        property string label
        property string value
        property string icon
        property color tone
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 84
        radius: AppTheme.rowRadius
        color: AppTheme.card
        border.color: Qt.alpha(tone, 0.3)
        Column {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 4
            // From the reading side, as the value: the icon's left anchor is mirrored right to left.
            MaterialIcon { anchors.left: parent.left; icon: summary.icon; size: 20; color: summary.tone }
            Label { width: parent.width; text: summary.label; elide: Text.ElideRight; font.pixelSize: 12; color: AppTheme.mutedText }
            Label {
                objectName: "summaryValue"
                width: parent.width
                text: summary.value
                font.bold: true
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                color: summary.tone
            }
        }
    }

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 1100

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12

            Rectangle {
                objectName: "balanceCard"
                Layout.fillWidth: true
                Layout.preferredHeight: 96
                radius: 18
                color: AppTheme.card
                border.color: AppTheme.border
                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    Label { anchors.horizontalCenter: parent.horizontalCenter; text: "الرصيد الحالي"; color: AppTheme.mutedText }
                    Label {
                        objectName: "balance"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: account.balanceText
                        font.bold: true
                        font.pixelSize: 28
                        color: AppTheme.ledgerTone(account.balanceTone)
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                SummaryCard { label: "المشتريات"; icon: "\ue8cc"; tone: AppTheme.sky; value: account.purchasesText }
                SummaryCard { label: "المدفوع"; icon: "\ue227"; tone: AppTheme.success; value: account.paidText }
                SummaryCard { label: "المتبقي"; icon: "\ue8b0"; tone: AppTheme.ledgerTone(account.balanceTone); value: account.balanceText }
            }
            TabBar {
                id: tabs
                objectName: "supplierTabs"
                Layout.fillWidth: true
                TabButton { objectName: "ledgerTab"; text: "المعاملات" }
                TabButton { objectName: "invoicesTab"; text: "المشتريات" }
                TabButton { objectName: "productsTab"; text: "المنتجات" }
            }
            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: tabs.currentIndex

                Item {
                    ListView {
                        id: ledger
                        objectName: "ledgerList"
                        anchors.fill: parent
                        visible: !account.loading
                        spacing: 10
                        clip: true
                        boundsBehavior: Flickable.DragAndOvershootBounds
                        model: account.rows
                        delegate: Rectangle {
                            id: row
                            required property string title
                            required property string sub
                            required property string amount
                            required property string date
                            required property string from
                            required property string to
                            required property string icon
                            required property string effect
                            required property bool archived
                            required property bool canArchive
                            required property int index
                            objectName: "ledgerRow"
                            width: ledger.width
                            height: 72
                            radius: AppTheme.rowRadius
                            color: AppTheme.card
                            border.color: AppTheme.border
                            opacity: archived ? 0.6 : 1
                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: 10
                                spacing: 10
                                Rectangle {
                                    width: 46; height: 46; radius: AppTheme.controlRadius
                                    gradient: Gradient {
                                        GradientStop { position: 0; color: row.from }
                                        GradientStop { position: 1; color: row.to }
                                    }
                                    MaterialIcon { anchors.centerIn: parent; icon: row.icon; color: AppTheme.onAccent }
                                }
                                Column {
                                    Layout.fillWidth: true
                                    Label {
                                        objectName: "rowTitle"
                                        width: parent.width
                                        text: row.title
                                        font.bold: true
                                        font.pixelSize: 14
                                        font.strikeout: row.archived
                                        elide: Text.ElideRight
                                        color: row.archived ? AppTheme.mutedText : AppTheme.text
                                    }
                                    Label {
                                        objectName: "rowSub"
                                        visible: text.length > 0
                                        width: parent.width
                                        text: row.sub
                                        font.pixelSize: 11
                                        font.strikeout: row.archived
                                        elide: Text.ElideRight
                                        color: AppTheme.mutedText
                                    }
                                }
                                Column {
                                    Label {
                                        objectName: "rowAmount"
                                        anchors.right: parent.right
                                        text: row.amount
                                        font.bold: true
                                        font.pixelSize: 17
                                        font.strikeout: row.archived
                                        color: row.archived ? AppTheme.mutedText : AppTheme.ledgerTone(row.effect)
                                    }
                                    Label { anchors.right: parent.right; text: row.date; font.pixelSize: 11; color: AppTheme.mutedText }
                                }
                                ToolButton {
                                    objectName: "printRow"
                                    visible: !row.archived
                                    text: "\ue8ad"
                                    font.family: AppTheme.iconFont
                                    Material.foreground: AppTheme.mutedText
                                    ToolTip.visible: hovered
                                    ToolTip.text: "طباعة حرارية"
                                    onClicked: account.printRow(row.index)
                                }
                                ToolButton {
                                    objectName: "archiveRow"
                                    visible: row.canArchive
                                    text: "\ue872"
                                    font.family: AppTheme.iconFont
                                    Material.foreground: AppTheme.error
                                    ToolTip.visible: hovered
                                    ToolTip.text: "أرشفة المعاملة"
                                    onClicked: account.askArchiveRow(row.index)
                                }
                            }
                        }
                    }
                    ListShimmer { anchors.fill: parent; visible: account.loading }
                    EmptyState { visible: !account.loading && account.rows.count === 0; message: "لا توجد معاملات مالية" }
                }

                Item {
                    ListView {
                        id: invoices
                        objectName: "invoiceList"
                        anchors.fill: parent
                        visible: !account.loading
                        spacing: 10
                        clip: true
                        model: account.invoices
                        delegate: Rectangle {
                            id: invoice
                            required property int index
                            required property string title
                            required property string time
                            required property string date
                            required property string badge
                            required property string accent
                            required property string icon
                            required property string amount
                            required property string items
                            required property bool returned
                            required property bool cancelled
                            required property bool deletable
                            objectName: "invoiceCard"
                            width: invoices.width
                            height: 76
                            radius: AppTheme.rowRadius
                            color: AppTheme.card
                            border.color: AppTheme.border
                            MouseArea { anchors.fill: parent; onClicked: account.openInvoice(invoice.index) }
                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: 10
                                spacing: 10
                                Rectangle {
                                    width: 46; height: 46; radius: AppTheme.controlRadius
                                    color: Qt.alpha(invoice.accent, 0.15)
                                    MaterialIcon { anchors.centerIn: parent; icon: invoice.icon; color: invoice.accent }
                                }
                                Column {
                                    Layout.fillWidth: true
                                    spacing: 4
                                    RowLayout {
                                        width: parent.width
                                        Label {
                                            objectName: "invoiceTitle"
                                            Layout.fillWidth: true
                                            text: invoice.title
                                            font.bold: true
                                            font.strikeout: invoice.cancelled
                                            color: invoice.cancelled ? AppTheme.mutedText : AppTheme.text
                                        }
                                        Label { text: invoice.time; font.pixelSize: 11; color: AppTheme.mutedText }
                                    }
                                    Row {
                                        spacing: 8
                                        Label { text: invoice.date; font.pixelSize: 12; color: AppTheme.mutedText }
                                        Rectangle {
                                            width: statusLabel.implicitWidth + 12; height: 20; radius: AppTheme.badgeRadius
                                            color: Qt.alpha(invoice.accent, 0.15)
                                            Label { id: statusLabel; anchors.centerIn: parent; text: invoice.badge; font.pixelSize: 11; color: invoice.accent }
                                        }
                                    }
                                }
                                Column {
                                    Label {
                                        anchors.right: parent.right
                                        text: invoice.amount
                                        font.bold: true
                                        font.strikeout: invoice.cancelled
                                        color: invoice.cancelled ? AppTheme.mutedText : invoice.returned ? AppTheme.error : AppTheme.sky
                                    }
                                    Label { anchors.right: parent.right; text: invoice.items; font.pixelSize: 11; color: AppTheme.mutedText }
                                }
                                MaterialIcon { visible: invoice.cancelled; icon: "\ue149"; color: AppTheme.mutedText }
                                ToolButton {
                                    objectName: "deleteInvoice"
                                    visible: invoice.deletable
                                    text: "\ue872"
                                    font.family: AppTheme.iconFont
                                    Material.foreground: AppTheme.error
                                    onClicked: account.askDeleteInvoice(invoice.index)
                                }
                            }
                        }
                    }
                    ListShimmer { anchors.fill: parent; visible: account.loading }
                    EmptyState { visible: !account.loading && account.invoices.count === 0; message: "لا توجد مشتريات" }
                }

                Item {
                    GridView {
                        id: products
                        objectName: "productGrid"
                        anchors.fill: parent
                        visible: !account.loading
                        clip: true
                        cellWidth: width / 3
                        cellHeight: cellWidth / 0.72
                        model: account.products
                        delegate: Item {
                            id: tile
                            required property string name
                            required property string cost
                            required property string stock
                            width: products.cellWidth
                            height: products.cellHeight
                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: 5
                                radius: AppTheme.controlRadius
                                color: AppTheme.card
                                border.color: AppTheme.border
                                Column {
                                    anchors.fill: parent
                                    anchors.margins: 10
                                    spacing: 4
                                    MaterialIcon { icon: "\ue1a1"; color: AppTheme.mutedText }
                                    Label { width: parent.width; text: tile.name; font.bold: true; maximumLineCount: 2; wrapMode: Text.Wrap; elide: Text.ElideRight; color: AppTheme.text }
                                    Label { text: tile.cost; color: AppTheme.sky }
                                    Label { text: tile.stock; font.pixelSize: 12; color: AppTheme.mutedText }
                                }
                            }
                        }
                    }
                    ListShimmer { anchors.fill: parent; visible: account.loading }
                    EmptyState { visible: !account.loading && account.products.count === 0; message: "لا توجد منتجات مرتبطة" }
                }
            }
        }
    }

    footer: Rectangle {
        height: 72
        color: AppTheme.card
        Rectangle { width: parent.width; height: 1; color: AppTheme.border }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 0
            BarButton { objectName: "payButton"; label: "تسديد دفعة"; glyph: "\ue227"; tone: AppTheme.orange; onChosen: account.pay() }
            Rectangle { width: 1; height: 24; color: AppTheme.border }
            BarButton { objectName: "newPurchaseButton"; label: "شراء جديد"; glyph: "\ue8cc"; tone: AppTheme.info; onChosen: account.newPurchase() }
            Rectangle { width: 1; height: 24; color: AppTheme.border }
            BarButton { objectName: "moreButton"; label: "المزيد"; glyph: "\ue5d3"; tone: AppTheme.neutralStrong; onChosen: account.moreActions() }
        }
    }

    component BarButton: ItemDelegate {
        id: button
        property string label
        property string glyph
        property color tone
        signal chosen()
        Layout.fillWidth: true
        Layout.fillHeight: true
        contentItem: Column {
            spacing: 2
            MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: button.glyph; color: button.tone }
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: button.label; font.bold: true; color: button.tone }
        }
        onClicked: chosen()
    }
}
