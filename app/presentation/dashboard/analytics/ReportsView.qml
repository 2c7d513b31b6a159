import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The reports centre: the period chips pinned over the report of the analytics controller (the skeleton on the
// first load only), the journal banner, the sales and purchases tiles, the supplier sales card, the expenses and
// stock rings with their categories, the top products and the stock alerts. From 850 wide the analysis stands in
// two columns.
Page {
    id: root

    signal closeRequested()

    ReportsViewState { id: reports; screenWidth: root.width }

    background: Rectangle { color: AppTheme.background }

    // While the analytics document is laid out: a centred spinner over a dimmed screen that a tap does not close.
    Popup {
        objectName: "exportProgress"
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: reports.isExporting
        padding: 20
        background: Rectangle { radius: AppTheme.cardRadius; color: AppTheme.card }
        BusyIndicator { running: true }
    }

    header: ScreenBar {
        title: "مركز التقارير التحليلي"
        onBack: root.closeRequested()
        ToolButton {
            objectName: "openJournal"
            text: "\ue873"
            font.family: AppTheme.iconFont
            font.pixelSize: 24
            Material.foreground: AppTheme.text
            ToolTip.visible: hovered
            ToolTip.text: "اليومية المفصلة وحركات اليوم"
            onClicked: reports.openJournal()
        }
        ToolButton {
            objectName: "exportReport"
            text: "\ue415"
            font.family: AppTheme.iconFont
            font.pixelSize: 24
            Material.foreground: AppTheme.error
            ToolTip.visible: hovered
            ToolTip.text: "تصدير التقرير كملف PDF"
            onClicked: reports.exportReport()
        }
    }

    component Heading: Label {
        font.bold: true
        font.pixelSize: 17
        color: AppTheme.text
        horizontalAlignment: Text.AlignLeft
    }

    component Card: Rectangle {
        radius: AppTheme.cardRadius
        color: AppTheme.card
        border.color: AppTheme.border
    }

    component TileGrid: Grid {
        id: grid
        property var tiles: []
        property int count: 2
        property real ratio: 1.5
        readonly property real tileWidth: (width - (count - 1) * 12) / count
        columns: count
        spacing: 12
        Repeater {
            model: grid.tiles
            delegate: ReportTile {
                required property var modelData
                objectName: "tile"
                width: grid.tileWidth
                height: grid.tileWidth / grid.ratio
                title: modelData.title
                value: modelData.value
                icon: modelData.icon
                colour: modelData.colour
            }
        }
    }

    // Category rows with their share bars beside a ring of the same shares.
    component ShareCard: Card {
        id: shareCard
        property string title
        property string pill
        property var rows: []
        property string emptyText
        property bool foldable: false
        property string toggleText
        signal toggled()
        implicitHeight: shareColumn.implicitHeight + 32
        ColumnLayout {
            id: shareColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: shareCard.title
                    font.bold: true
                    color: AppTheme.text
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                }
                Rectangle {
                    visible: shareCard.pill.length > 0
                    implicitWidth: pillLabel.implicitWidth + 20
                    implicitHeight: 28
                    radius: AppTheme.rowRadius
                    color: Qt.alpha(AppTheme.error, 0.12)
                    Label { id: pillLabel; objectName: "pill"; anchors.centerIn: parent; text: shareCard.pill; font.bold: true; font.pixelSize: 12; color: AppTheme.error }
                }
            }
            Label {
                objectName: "emptyShares"
                visible: shareCard.rows.length === 0
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                horizontalAlignment: Text.AlignHCenter
                text: shareCard.emptyText
                color: AppTheme.mutedText
            }
            RowLayout {
                visible: shareCard.rows.length > 0
                Layout.fillWidth: true
                spacing: 16
                DonutChart {
                    objectName: "shareRing"
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 110
                    implicitHeight: 110
                    slices: shareCard.rows
                }
                // Positioners, not layouts, hold what a Repeater makes anew with each load.
                Column {
                    id: shareRows
                    Layout.fillWidth: true
                    spacing: 10
                    Repeater {
                        model: shareCard.rows
                        delegate: ColumnLayout {
                            id: shareRow
                            required property var modelData
                            objectName: "shareRow"
                            width: shareRows.width
                            spacing: 4
                            RowLayout {
                                Layout.fillWidth: true
                                Rectangle { implicitWidth: 10; implicitHeight: 10; radius: 5; color: shareRow.modelData.colour }
                                Label {
                                    Layout.fillWidth: true
                                    text: shareRow.modelData.name
                                    elide: Text.ElideRight
                                    horizontalAlignment: Text.AlignLeft
                                    color: AppTheme.text
                                }
                                Label { objectName: "shareText"; text: shareRow.modelData.text; font.pixelSize: 12; color: AppTheme.mutedText }
                            }
                            ProgressBar {
                                Layout.fillWidth: true
                                value: shareRow.modelData.share
                                Material.accent: shareRow.modelData.colour
                            }
                        }
                    }
                }
            }
            Button {
                objectName: "showAllShares"
                visible: shareCard.foldable
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: shareCard.toggleText
                onClicked: shareCard.toggled()
            }
        }
    }

    component ListCard: Card {
        id: listCard
        property string title
        property string icon
        property color colour
        property var rows: []
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
            RowLayout {
                MaterialIcon { icon: listCard.icon; size: 20; color: listCard.colour }
                Label { text: listCard.title; font.bold: true; color: AppTheme.text }
            }
            Label {
                visible: listCard.rows.length === 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: "لا توجد بيانات"
                color: AppTheme.mutedText
            }
            ListView {
                visible: listCard.rows.length > 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 6
                model: listCard.rows
                delegate: RowLayout {
                    id: listRow
                    required property var modelData
                    required property int index
                    objectName: "listRow"
                    width: ListView.view.width
                    Label { text: String(listRow.index + 1) + "."; color: AppTheme.mutedText }
                    Label { Layout.fillWidth: true; text: listRow.modelData.name; elide: Text.ElideRight; horizontalAlignment: Text.AlignLeft; color: AppTheme.text }
                    Label { text: listRow.modelData.value; font.bold: true; color: listCard.colour }
                }
            }
        }
    }

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 1100

        Item {
            id: chipsRow
            width: parent.width
            height: Math.max(56, periodBar.implicitHeight + 16)
            PeriodFilterBar {
                id: periodBar
                objectName: "periodBar"
                x: 16
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                bar: reports.periodBar
            }
        }

        ReportShimmer {
            objectName: "reportShimmer"
            x: 16
            y: chipsRow.height + 16
            width: parent.width - 32
            visible: reports.showSkeleton
        }

        Flickable {
            id: scroller
            objectName: "reportScroller"
            y: chipsRow.height
            width: parent.width
            height: parent.height - chipsRow.height
            visible: !reports.showSkeleton
            contentHeight: body.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: body
                x: 16
                y: 8
                width: scroller.width - 32
                spacing: 16

                Card {
                    objectName: "journalBanner"
                    Layout.fillWidth: true
                    implicitHeight: bannerRow.implicitHeight + 32
                    color: Qt.alpha(AppTheme.primary, AppTheme.dark ? 0.2 : 0.08)
                    border.color: Qt.alpha(AppTheme.primary, 0.3)
                    RowLayout {
                        id: bannerRow
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 12
                        MaterialIcon { icon: "\ue873"; size: 36; color: AppTheme.primary }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label { Layout.fillWidth: true; text: "تقرير اليومية المفصل وحركات اليوم"; font.bold: true; color: AppTheme.text; horizontalAlignment: Text.AlignLeft; wrapMode: Text.Wrap }
                            Label {
                                Layout.fillWidth: true
                                text: "عرض فواتير المبيعات، المشتريات، المصروفات، وحركات الخزينة بالتفصيل مع إمكانية الطباعة الكاملة"
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignLeft
                                font.pixelSize: 13
                                color: AppTheme.mutedText
                            }
                        }
                        Button {
                            objectName: "showJournal"
                            text: "عرض اليومية"
                            highlighted: true
                            onClicked: reports.openJournal()
                        }
                    }
                }

                Heading { text: "المبيعات والأرباح" }
                TileGrid {
                    objectName: "salesGrid"
                    Layout.fillWidth: true
                    tiles: reports.salesTiles
                    count: reports.salesColumns
                    ratio: reports.salesRatio
                }

                Card {
                    objectName: "supplierCard"
                    Layout.fillWidth: true
                    implicitHeight: supplierColumn.implicitHeight + 32
                    border.color: Qt.alpha(AppTheme.success, 0.4)
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: reports.openSupplierReport()
                    }
                    ColumnLayout {
                        id: supplierColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            MaterialIcon { icon: "\ue558"; size: 26; color: AppTheme.success }
                            Label { Layout.fillWidth: true; text: "مبيعات وأرباح المنتجات حسب الموردين"; font.bold: true; color: AppTheme.text; horizontalAlignment: Text.AlignLeft; elide: Text.ElideRight }
                            Rectangle {
                                implicitWidth: tagLabel.implicitWidth + 16
                                implicitHeight: 24
                                radius: AppTheme.controlRadius
                                color: AppTheme.warning
                                Label { id: tagLabel; anchors.centerIn: parent; text: "ميزة جديدة"; font.pixelSize: 11; font.bold: true; color: AppTheme.onAccent }
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "تحليل تفصيلي يوضح مبيعات كل مورد مع تفاصيل أرباح الأصناف وإجمالي أرباح المورد"
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                            font.pixelSize: 13
                            color: AppTheme.mutedText
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Label { text: "إجمالي أرباح الموردين: "; color: AppTheme.text }
                            Label { objectName: "supplierProfit"; Layout.fillWidth: true; text: reports.supplierProfitText; font.bold: true; color: AppTheme.success; horizontalAlignment: Text.AlignLeft }
                            Label { text: "عرض التقرير"; color: AppTheme.primary; font.bold: true }
                            MaterialIcon { icon: "\ue5cb"; size: 18; color: AppTheme.primary }
                        }
                    }
                }

                Heading { text: "المشتريات" }
                TileGrid {
                    objectName: "purchasesGrid"
                    Layout.fillWidth: true
                    tiles: reports.purchaseTiles
                    count: reports.purchaseColumns
                    ratio: reports.purchaseRatio
                }

                GridLayout {
                    objectName: "analysisBlocks"
                    Layout.fillWidth: true
                    columns: reports.wide ? 2 : 1
                    columnSpacing: 20
                    rowSpacing: 16
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        spacing: 12
                        Heading { text: "تحليل المصروفات" }
                        ShareCard {
                            objectName: "expensesCard"
                            Layout.fillWidth: true
                            title: "توزيع المصروفات حسب الفئة"
                            pill: reports.expensesTotalText
                            rows: reports.expenseRows
                            emptyText: "لا توجد مصروفات مسجلة لهذه الفترة"
                            foldable: reports.expensesFoldable
                            toggleText: reports.expensesToggleText
                            onToggled: reports.toggleExpenses()
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        spacing: 12
                        Heading { objectName: "stockHeading"; text: reports.wide ? "توزيع الأصناف بالمخزن" : "حالة المخزن والتحليل" }
                        ShareCard {
                            objectName: "stockCard"
                            Layout.fillWidth: true
                            title: "توزيع الأصناف بالمخزن"
                            rows: reports.stockRows
                            emptyText: "لا توجد بيانات"
                            foldable: reports.stockFoldable
                            toggleText: reports.stockToggleText
                            onToggled: reports.toggleStock()
                        }
                    }
                }

                Heading { visible: reports.wide; text: "تحليل المنتجات وحركة الأصناف" }
                GridLayout {
                    Layout.fillWidth: true
                    columns: reports.wide ? 2 : 1
                    columnSpacing: 20
                    rowSpacing: 16
                    ListCard {
                        objectName: "topSelling"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: reports.listHeight
                        title: "المنتجات الأكثر مبيعاً"
                        icon: "\ue8e5"
                        colour: AppTheme.info
                        rows: reports.topSelling
                    }
                    ListCard {
                        objectName: "topProfitable"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: reports.listHeight
                        title: "المنتجات الأكثر ربحاً"
                        icon: "\ue227"
                        colour: AppTheme.success
                        rows: reports.topProfitable
                    }
                }

                Heading { text: "التنبيهات والمتابعة" }
                Card {
                    objectName: "allGood"
                    visible: reports.alertCards.length === 0
                    Layout.fillWidth: true
                    implicitHeight: 120
                    ColumnLayout {
                        anchors.centerIn: parent
                        spacing: 6
                        MaterialIcon { Layout.alignment: Qt.AlignHCenter; icon: "\ue86c"; size: 40; color: AppTheme.success }
                        Label { Layout.alignment: Qt.AlignHCenter; text: "كل شيء بحالة جيدة ✅"; font.bold: true; color: AppTheme.text }
                        Label { Layout.alignment: Qt.AlignHCenter; text: "لا يوجد تنبيهات للمخزن حالياً"; color: AppTheme.mutedText }
                    }
                }
                ListView {
                    objectName: "alertBadges"
                    visible: reports.alertBadges.length > 0
                    Layout.fillWidth: true
                    implicitHeight: 40
                    orientation: ListView.Horizontal
                    spacing: 10
                    clip: true
                    model: reports.alertBadges
                    delegate: Rectangle {
                        id: badge
                        required property var modelData
                        objectName: "alertBadge"
                        property string label: modelData.label
                        property int count: modelData.count
                        width: badgeRow.implicitWidth + 20
                        height: 36
                        radius: 18
                        color: Qt.alpha(modelData.colour, 0.1)
                        Row {
                            id: badgeRow
                            anchors.centerIn: parent
                            spacing: 8
                            Rectangle {
                                width: Math.max(24, countLabel.implicitWidth + 10)
                                height: 24
                                radius: AppTheme.badgeRadius
                                color: badge.modelData.colour
                                Label { id: countLabel; anchors.centerIn: parent; text: String(badge.count); color: AppTheme.onAccent; font.bold: true; font.pixelSize: 12 }
                            }
                            Label { anchors.verticalCenter: parent.verticalCenter; text: badge.label; color: badge.modelData.colour; font.bold: true }
                        }
                    }
                }
                Flow {
                    id: alertFlow
                    objectName: "alertCards"
                    Layout.fillWidth: true
                    spacing: 16
                    Repeater {
                        model: reports.alertCards
                        delegate: Card {
                            id: alertCard
                            required property var modelData
                            objectName: "alertCard_" + modelData.key
                            width: reports.alertColumns === 2 ? alertFlow.width / 2 - 8 : alertFlow.width
                            height: alertColumn.implicitHeight + 32
                            border.color: Qt.alpha(modelData.colour, 0.4)
                            ColumnLayout {
                                id: alertColumn
                                x: 16
                                y: 16
                                width: parent.width - 32
                                spacing: 8
                                RowLayout {
                                    Layout.fillWidth: true
                                    MaterialIcon { icon: alertCard.modelData.icon; size: 22; color: alertCard.modelData.colour }
                                    Label { Layout.fillWidth: true; text: alertCard.modelData.title; font.bold: true; color: alertCard.modelData.colour; elide: Text.ElideRight; horizontalAlignment: Text.AlignLeft }
                                    Label { text: alertCard.modelData.countText; font.pixelSize: 12; color: AppTheme.mutedText }
                                }
                                Column {
                                    id: alertRows
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Repeater {
                                        model: alertCard.modelData.rows
                                        delegate: RowLayout {
                                            id: alertRow
                                            required property var modelData
                                            objectName: "alertRow"
                                            property string detail: modelData.detail
                                            width: alertRows.width
                                            Label { text: String(alertRow.modelData.number); color: AppTheme.mutedText; Layout.preferredWidth: 20 }
                                            Label { Layout.fillWidth: true; text: alertRow.modelData.name; elide: Text.ElideRight; horizontalAlignment: Text.AlignLeft; color: AppTheme.text }
                                            Label { text: alertRow.detail; color: alertCard.modelData.colour; font.bold: true }
                                        }
                                    }
                                }
                                Button {
                                    objectName: "showAllAlerts"
                                    visible: alertCard.modelData.foldable
                                    Layout.alignment: Qt.AlignHCenter
                                    flat: true
                                    text: reports.alertsToggleText
                                    onClicked: reports.toggleAlerts()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
