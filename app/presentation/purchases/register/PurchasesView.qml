import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The purchases register over its controller: the figures, the search and the period and payment chips over the
// list, the cards of the chosen tab, the report and the new purchase.
Page {
    id: root

    signal closeRequested()

    PurchasesViewState { id: register }

    background: Rectangle { color: AppTheme.background }

    header: Column {
        ScreenBar {
            width: parent.width
            title: "سجل المشتريات"
            onBack: root.closeRequested()
            ToolButton {
                objectName: "printReport"
                text: "\ue8ad"
                font.family: AppTheme.iconFont
                font.pixelSize: 22
                Material.foreground: AppTheme.text
                ToolTip.visible: hovered
                ToolTip.text: "طباعة التقرير"
                onClicked: register.printReport()
            }
        }
        TabBar {
            objectName: "purchaseTabs"
            width: parent.width
            currentIndex: register.tab
            onCurrentIndexChanged: register.tab = currentIndex
            TabButton { objectName: "purchasesTab"; text: "المشتريات" }
            TabButton { objectName: "returnsTab"; text: "المرتجعات والملغاة" }
        }
    }

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 1100

        ListView {
            id: list
            objectName: "purchaseList"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            clip: true
            headerPositioning: ListView.PullBackHeader
            model: register.loading ? null : register.cards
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
                        model: [{title: "إجمالي المشتريات", icon: "\ue8cc", colour: AppTheme.teal, value: register.totalText},
                                {title: "مشتريات آجلة", icon: "\ue8b5", colour: AppTheme.orange, value: register.creditText},
                                {title: "مشتريات نقداً", icon: "\ue227", colour: AppTheme.success, value: register.cashText}]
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

                FormField {
                    objectName: "purchaseSearch"
                    width: parent.width
                    placeholder: "ابحث برقم الفاتورة، مورد..."
                    icon: "\ue8b6"
                    text: register.search
                    onEdited: register.search = text
                    ToolButton {
                        objectName: "clearPurchaseSearch"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: register.search.length > 0
                        text: "\ue5cd"
                        font.family: AppTheme.iconFont
                        Material.foreground: AppTheme.mutedText
                        onClicked: register.search = ""
                    }
                }

                PeriodFilterBar {
                    objectName: "periodBar"
                    width: parent.width
                    bar: register.periodBar
                }

                PaymentFilterBar {
                    objectName: "paymentBar"
                    current: register.paymentFilter
                    onChosen: key => register.choosePayment(key)
                }
            }

            delegate: InvoiceCard {
                kind: register.cards.kind
                width: list.width
                onOpened: register.openDetails(invoiceId)
                onCancelAsked: register.askDelete(invoiceId)
            }

            footer: Item { width: list.width; height: 88 }
        }

        ListShimmer {
            anchors.fill: parent
            anchors.topMargin: list.headerItem ? list.headerItem.height : 0
            visible: register.loading
        }

        Column {
            objectName: "noPurchases"
            anchors.horizontalCenter: parent.horizontalCenter
            y: (list.headerItem ? list.headerItem.height : 0) + 40
            visible: !register.loading && register.cards.count === 0
            spacing: 10
            MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: register.tab === 0 ? "\ue8cc" : "\ue166"; size: 72; color: Qt.alpha(AppTheme.teal, 0.4) }
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: register.emptyMessage; color: AppTheme.mutedText; font.pixelSize: 15 }
        }
    }

    RoundButton {
        objectName: "addPurchase"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 24
        width: 60
        height: 60
        text: "\ue145"
        font.family: AppTheme.iconFont
        font.pixelSize: 28
        Material.background: AppTheme.teal
        Material.foreground: AppTheme.onAccent
        onClicked: register.addPurchase()
    }
}
