import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The store's past sales over the point of sale's controller: the figures, the search and the period and payment
// chips pinned over the list, and the cards of the chosen tab. A card opens the sale's details, its delete icon asks
// to cancel it; the bar's action prints the listed sales as a report.
Page {
    id: root

    signal closeRequested()

    SalesHistoryViewState { id: history }

    background: Rectangle { color: AppTheme.background }

    header: Column {
        ScreenBar {
            width: parent.width
            title: "سجل المبيعات"
            onBack: root.closeRequested()
            ToolButton {
                objectName: "printReport"
                enabled: !history.printing
                text: "\ue415"
                font.family: AppTheme.iconFont
                font.pixelSize: 24
                Material.foreground: AppTheme.error
                ToolTip.visible: hovered
                ToolTip.text: "طباعة التقرير"
                onClicked: history.startReport()
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    visible: history.printing
                }
            }
        }
        TabBar {
            id: tabs
            objectName: "historyTabs"
            width: parent.width
            currentIndex: history.tab
            onCurrentIndexChanged: history.tab = currentIndex
            TabButton { objectName: "salesTab"; text: "المبيعات" }
            TabButton { objectName: "returnsTab"; text: "المرتجعات والملغاة" }
        }
    }

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 1100

        ListView {
            id: list
            objectName: "saleList"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            clip: true
            headerPositioning: ListView.PullBackHeader
            model: history.loading ? null : history.cards
            // No current card: a list that takes its first rows would hand the keyboard to the first one, away
            // from the search being typed into.
            currentIndex: -1

            header: Column {
                width: list.width
                spacing: 8
                topPadding: 12
                bottomPadding: 12

                RowLayout {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: [{title: "إجمالي المبيعات", icon: "\ue8d1", colour: AppTheme.info, value: history.totalText},
                                {title: "مبيعات آجلة", icon: "\ue8b5", colour: AppTheme.violet, value: history.creditText},
                                {title: "مبيعات نقداً", icon: "\ue227", colour: AppTheme.success, value: history.cashText}]
                        delegate: StatCard {
                            required property var modelData
                            required property int index
                            objectName: "statCard" + index
                            title: modelData.title
                            icon: modelData.icon
                            colour: modelData.colour
                            value: modelData.value
                        }
                    }
                }

                TextField {
                    id: searchField
                    objectName: "salesSearch"
                    width: parent.width
                    placeholderText: "ابحث برقم الفاتورة..."
                    text: history.search
                    leftPadding: 44
                    rightPadding: 44
                    onTextEdited: history.search = text
                    MaterialIcon { anchors.left: parent.left; anchors.leftMargin: 12; anchors.verticalCenter: parent.verticalCenter; icon: "\ue8b6"; size: 20; color: AppTheme.mutedText }
                    ToolButton {
                        objectName: "clearSalesSearch"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: history.search.length > 0
                        text: "\ue5cd"
                        font.family: AppTheme.iconFont
                        Material.foreground: AppTheme.mutedText
                        onClicked: history.search = ""
                    }
                }

                PeriodFilterBar {
                    objectName: "periodBar"
                    width: parent.width
                    bar: history.periodBar
                }

                PaymentFilterBar {
                    objectName: "paymentBar"
                    current: history.paymentFilter
                    onChosen: key => history.choosePayment(key)
                }
            }

            delegate: InvoiceCard {
                kind: history.cards.kind
                width: list.width
                onOpened: history.openSale(invoiceId)
                onCancelAsked: history.askCancel(invoiceId)
            }

            footer: Item { width: list.width; height: 16 }
        }

        ListShimmer {
            objectName: "salesShimmer"
            anchors.fill: parent
            anchors.topMargin: list.headerItem ? list.headerItem.height : 0
            visible: history.loading
        }

        Column {
            objectName: "noSales"
            anchors.horizontalCenter: parent.horizontalCenter
            y: (list.headerItem ? list.headerItem.height : 0) + 40
            visible: !history.loading && history.cards.count === 0
            spacing: 10
            MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: history.tab === 0 ? "\ue8b0" : "\ue166"; size: 72; color: Qt.alpha(AppTheme.primary, 0.4) }
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: history.emptyMessage; color: AppTheme.mutedText; font.pixelSize: 15 }
        }
    }
}
