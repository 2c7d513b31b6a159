import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One customer's account: the balance and its three cards, the ledger and the sales in two tabs, and the bottom bar
// (a payment, a new sale for the customer, more actions). Every amount is masked in privacy mode.
Page {
    id: root

    property var customer: ({})
    signal closeRequested()

    CustomerAccountState { id: account; customer: root.customer }

    function toneColour(tone) {
        switch (tone) {
        case "red": return AppTheme.error
        case "sky": return AppTheme.sky
        case "amber": return AppTheme.warning
        case "pink": return AppTheme.pink
        case "indigo": return AppTheme.brand
        case "orange": return AppTheme.orange
        case "purple": return AppTheme.violet
        case "grey": return AppTheme.neutral
        default: return AppTheme.success
        }
    }
    function openEntry(kind) {
        Navigator.showDialog("CustomerEntryDialog", { account: account, kind: kind })
    }

    background: Rectangle { color: AppTheme.background }

    header: ScreenBar {
        title: account.name
        onBack: root.closeRequested()
        ToolButton {
            objectName: "editCustomer"
            visible: account.canTrade
            text: "\ue3c9"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            Material.foreground: AppTheme.success
            ToolTip.visible: hovered
            ToolTip.text: "تعديل"
            onClicked: account.editCustomer()
        }
        ToolButton {
            objectName: "deleteCustomer"
            visible: account.canManageVault
            text: "\ue872"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            Material.foreground: AppTheme.error
            ToolTip.visible: hovered
            ToolTip.text: "حذف"
            onClicked: account.confirmDelete()
        }
    }

    component SummaryCard: Rectangle {
        property string label
        property string value
        property color tone
        property string icon
        Layout.fillWidth: true
        implicitHeight: 76
        radius: AppTheme.rowRadius
        color: Qt.rgba(tone.r, tone.g, tone.b, AppTheme.dark ? 0.16 : 0.08)
        border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.3)
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 2
            MaterialIcon { Layout.alignment: Qt.AlignHCenter; icon: parent.parent.icon; size: 18; color: parent.parent.tone }
            Label { Layout.alignment: Qt.AlignHCenter; text: parent.parent.label; font.pixelSize: 11; color: AppTheme.mutedText }
            Label {
                objectName: "cardValue"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: parent.parent.value
                font.pixelSize: 14
                font.bold: true
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                color: parent.parent.tone
            }
        }
    }

    component BarButton: ItemDelegate {
        property string glyph
        property color tone
        Layout.fillWidth: true
        Layout.fillHeight: true
        contentItem: Column {
            spacing: 2
            MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: parent.parent.glyph; size: 24; color: parent.parent.tone }
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: parent.parent.text; font.bold: true; font.pixelSize: 12; color: parent.parent.tone }
        }
    }

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 1100
        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Rectangle {
                Layout.fillWidth: true
                Layout.margins: 16
                implicitHeight: headerColumn.implicitHeight + 32
                radius: AppTheme.panelRadius
                color: AppTheme.card
                border.color: AppTheme.border
                ColumnLayout {
                    id: headerColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 6
                    Label { Layout.alignment: Qt.AlignHCenter; text: "الرصيد الحالي"; color: AppTheme.mutedText }
                    Label {
                        objectName: "balanceText"
                        Layout.alignment: Qt.AlignHCenter
                        text: account.balanceText
                        font.pixelSize: 28
                        font.bold: true
                        color: AppTheme.ledgerTone(account.balanceTone)
                    }
                    Label {
                        objectName: "privacyNote"
                        Layout.alignment: Qt.AlignHCenter
                        visible: account.isPrivate
                        text: "وضع الخصوصية مفعّل: المبالغ مخفية"
                        font.pixelSize: 11
                        color: AppTheme.mutedText
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        spacing: 8
                        SummaryCard { objectName: "salesCard"; label: "المبيعات"; value: account.salesText; tone: AppTheme.info; icon: "\ue8cc" }
                        SummaryCard { objectName: "paidCard"; label: "المدفوع"; value: account.paidText; tone: AppTheme.success; icon: "\ue227" }
                        SummaryCard {
                            objectName: "balanceCard"
                            label: account.cardLabel
                            value: account.cardText
                            tone: AppTheme.ledgerTone(account.cardTone)
                            icon: "\ue850"
                        }
                    }
                }
            }

            TabBar {
                id: tabs
                objectName: "accountTabs"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                TabButton { objectName: "ledgerTab"; text: "المعاملات" }
                TabButton { objectName: "salesTab"; text: "المبيعات" }
            }

            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: tabs.currentIndex

                Item {
                    ListShimmer { anchors.left: parent.left; anchors.right: parent.right; visible: account.isLoading; itemHeight: 72 }
                    Label {
                        objectName: "noTransactions"
                        anchors.centerIn: parent
                        visible: !account.isLoading && account.ledger.count === 0
                        text: "لا توجد معاملات حالياً"
                        color: AppTheme.mutedText
                    }
                    ListView {
                        id: ledgerList
                        objectName: "ledgerList"
                        anchors.fill: parent
                        anchors.margins: 16
                        visible: !account.isLoading
                        spacing: 8
                        clip: true
                        boundsBehavior: Flickable.DragAndOvershootBounds
                        model: account.ledger
                        delegate: Rectangle {
                            id: row
                            required property int index
                            required property string title
                            required property string detail
                            required property string amountText
                            required property string effect
                            required property string tone
                            required property string icon
                            required property string dateText
                            required property bool archived
                            required property bool canPrint
                            required property bool canArchive
                            readonly property color toneColour: archived ? AppTheme.neutral : root.toneColour(tone)
                            objectName: "ledgerRow"
                            width: ledgerList.width
                            height: rowLayout.implicitHeight + 20
                            radius: AppTheme.rowRadius
                            color: AppTheme.card
                            border.color: AppTheme.border
                            opacity: archived ? 0.6 : 1
                            RowLayout {
                                id: rowLayout
                                x: 12
                                y: 10
                                width: parent.width - 24
                                spacing: 10
                                Rectangle {
                                    implicitWidth: 42
                                    implicitHeight: 42
                                    radius: AppTheme.controlRadius
                                    color: Qt.rgba(row.toneColour.r, row.toneColour.g, row.toneColour.b, 0.15)
                                    MaterialIcon { anchors.centerIn: parent; icon: row.archived ? "\ue14b" : row.icon; size: 22; color: row.toneColour }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label {
                                        objectName: "rowTitle"
                                        Layout.fillWidth: true
                                        text: row.title
                                        font.pixelSize: 14
                                        font.bold: true
                                        font.strikeout: row.archived
                                        color: row.archived ? AppTheme.neutral : AppTheme.text
                                        elide: Text.ElideRight
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        visible: row.detail.length > 0
                                        text: row.detail
                                        font.pixelSize: 11
                                        color: AppTheme.mutedText
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                }
                                ColumnLayout {
                                    spacing: 2
                                    Label {
                                        objectName: "rowAmount"
                                        Layout.alignment: Qt.AlignRight
                                        text: row.amountText
                                        font.pixelSize: 17
                                        font.bold: true
                                        font.strikeout: row.archived
                                        color: row.archived ? AppTheme.neutral : AppTheme.ledgerTone(row.effect)
                                        LayoutMirroring.enabled: false
                                    }
                                    Row {
                                        spacing: 4
                                        MaterialIcon { icon: "\ue192"; size: 12; color: AppTheme.mutedText }
                                        Label { text: row.dateText; font.pixelSize: 11; color: AppTheme.mutedText; LayoutMirroring.enabled: false }
                                    }
                                }
                                ToolButton {
                                    objectName: "printRow"
                                    visible: row.canPrint
                                    text: "\ue8b0"
                                    font.family: AppTheme.iconFont
                                    font.pixelSize: 20
                                    Material.foreground: AppTheme.info
                                    ToolTip.visible: hovered
                                    ToolTip.text: "طباعة حرارية"
                                    onClicked: account.printRow(row.index)
                                }
                                ToolButton {
                                    objectName: "archiveRow"
                                    visible: row.canArchive
                                    text: "\ue872"
                                    font.family: AppTheme.iconFont
                                    font.pixelSize: 20
                                    Material.foreground: AppTheme.error
                                    ToolTip.visible: hovered
                                    ToolTip.text: "أرشفة المعاملة"
                                    onClicked: account.archiveRow(row.index)
                                }
                            }
                        }
                    }
                }

                Item {
                    ListShimmer { anchors.left: parent.left; anchors.right: parent.right; visible: account.isLoading; itemHeight: 72 }
                    Label {
                        objectName: "noSales"
                        anchors.centerIn: parent
                        visible: !account.isLoading && account.sales.count === 0
                        text: "لا توجد فواتير مبيعات حالياً"
                        color: AppTheme.mutedText
                    }
                    ListView {
                        id: salesList
                        objectName: "salesList"
                        anchors.fill: parent
                        anchors.margins: 16
                        visible: !account.isLoading
                        spacing: 8
                        clip: true
                        model: account.sales
                        delegate: ItemDelegate {
                            id: saleCard
                            required property int index
                            required property string title
                            required property string date
                            required property string amount
                            required property string items
                            required property string tone
                            required property bool cancelled
                            required property bool returned
                            required property bool deletable
                            readonly property color toneColour: root.toneColour(tone)
                            objectName: "saleCard"
                            width: salesList.width
                            height: 72
                            background: Rectangle { radius: AppTheme.rowRadius; color: AppTheme.card; border.color: AppTheme.border }
                            onClicked: account.openSale(index)
                            contentItem: RowLayout {
                                spacing: 10
                                Rectangle {
                                    implicitWidth: 40
                                    implicitHeight: 40
                                    radius: AppTheme.panelRadius
                                    color: Qt.rgba(saleCard.toneColour.r, saleCard.toneColour.g, saleCard.toneColour.b, 0.15)
                                    MaterialIcon { anchors.centerIn: parent; icon: saleCard.returned ? "\ue166" : "\ue8b0"; size: 20; color: saleCard.toneColour }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label {
                                        objectName: "saleTitle"
                                        Layout.fillWidth: true
                                        horizontalAlignment: Text.AlignLeft
                                        text: saleCard.title
                                        font.bold: true
                                        font.strikeout: saleCard.cancelled
                                        color: saleCard.cancelled ? AppTheme.neutral : AppTheme.text
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        horizontalAlignment: Text.AlignLeft
                                        text: saleCard.date
                                        font.pixelSize: 11
                                        color: AppTheme.mutedText
                                    }
                                }
                                ColumnLayout {
                                    spacing: 2
                                    Label {
                                        Layout.alignment: Qt.AlignRight
                                        text: saleCard.amount
                                        font.bold: true
                                        font.strikeout: saleCard.cancelled
                                        color: saleCard.cancelled ? AppTheme.neutral : saleCard.returned ? AppTheme.error : AppTheme.success
                                    }
                                    Label { Layout.alignment: Qt.AlignRight; text: saleCard.items; font.pixelSize: 11; color: AppTheme.mutedText }
                                }
                                MaterialIcon { visible: saleCard.cancelled; icon: "\ue149"; size: 20; color: AppTheme.neutral }
                                ToolButton {
                                    objectName: "deleteSale"
                                    visible: saleCard.deletable
                                    text: "\ue872"
                                    font.family: AppTheme.iconFont
                                    font.pixelSize: 20
                                    Material.foreground: AppTheme.error
                                    onClicked: account.deleteSale(saleCard.index)
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 68
                color: AppTheme.card
                border.color: AppTheme.border
                RowLayout {
                    anchors.fill: parent
                    spacing: 0
                    BarButton {
                        objectName: "payButton"
                        enabled: account.canTrade
                        text: "قبض دفعة"
                        glyph: "\ue227"
                        tone: AppTheme.success
                        onClicked: root.openEntry("payment")
                    }
                    Rectangle { implicitWidth: 1; implicitHeight: 30; color: AppTheme.border }
                    BarButton {
                        objectName: "newInvoiceButton"
                        enabled: account.canTrade
                        text: "فاتورة جديدة"
                        glyph: "\ue8cc"
                        tone: AppTheme.sky
                        onClicked: account.newInvoice()
                    }
                    Rectangle { implicitWidth: 1; implicitHeight: 30; color: AppTheme.border }
                    BarButton {
                        objectName: "moreButton"
                        text: "المزيد"
                        glyph: "\ue5d3"
                        tone: AppTheme.neutralStrong
                        onClicked: Navigator.showBottomSheet("CustomerMoreSheet", { account: account, page: root })
                    }
                }
            }
        }
    }
}
