import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Which supplier's goods sold in the period: the period chips, the four totals, the search, order and
// expand-or-collapse toolbar, and one card per supplier that opens into its products table (scrolled sideways on a
// narrow window). From 750 wide the totals stand in one row and the toolbar on one line.
Page {
    id: root

    signal closeRequested()

    SupplierReportViewState { id: report; screenWidth: root.width }

    background: Rectangle { color: AppTheme.background }

    header: ScreenBar {
        title: "مبيعات وأرباح المنتجات حسب الموردين"
        onBack: root.closeRequested()
        ToolButton {
            objectName: "exportSupplierReport"
            text: "\ue415"
            font.family: AppTheme.iconFont
            font.pixelSize: 24
            Material.foreground: AppTheme.error
            ToolTip.visible: hovered
            ToolTip.text: "تصدير التقرير PDF"
            onClicked: report.exportReport()
        }
    }

    component SearchField: Item {
        objectName: "supplierSearch"
        implicitHeight: searchInput.implicitHeight
        TextField {
            id: searchInput
            objectName: "input"
            anchors.fill: parent
            placeholderText: "بحث باسم المورد أو المنتج أو الباركود..."
            leftPadding: 40
            rightPadding: 40
            onTextEdited: report.search = text
            MaterialIcon { anchors.left: parent.left; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter; icon: "\ue8b6"; size: 20; color: AppTheme.mutedText }
            ToolButton {
                objectName: "clearSearch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: searchInput.text.length > 0
                text: "\ue5cd"
                font.family: AppTheme.iconFont
                Material.foreground: AppTheme.mutedText
                onClicked: {
                    searchInput.clear()
                    report.search = ""
                }
            }
        }
    }

    component SortBox: ComboBox {
        objectName: "sortOption"
        model: report.sortOptions
        textRole: "label"
        currentIndex: report.sortIndex
        onActivated: index => report.sortIndex = index
    }

    component ExpandButton: Button {
        objectName: "expandAll"
        text: report.expandText
        flat: true
        Material.foreground: AppTheme.primary
        onClicked: report.toggleAll()
    }

    Item {
        id: chipsRow
        width: parent.width
        height: Math.max(56, periodBar.implicitHeight + 16)
        ResponsiveContainer {
            anchors.fill: parent
            maxWidth: 1100
            PeriodFilterBar {
                id: periodBar
                objectName: "periodBar"
                x: 16
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                bar: report.periodBar
            }
        }
    }

    ProgressBar {
        objectName: "groupsLoading"
        y: chipsRow.height
        width: parent.width
        height: 2
        indeterminate: true
        visible: report.loading
    }

    Flickable {
        id: scroller
        objectName: "reportScroller"
        y: chipsRow.height + 2
        width: parent.width
        height: parent.height - y
        contentHeight: body.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ResponsiveContainer {
            width: scroller.width
            height: body.implicitHeight
            maxWidth: 1100

            ColumnLayout {
                id: body
                x: 16
                y: 8
                width: parent.width - 32
                spacing: 12

                Grid {
                    id: summary
                    objectName: "summaryCards"
                    Layout.fillWidth: true
                    readonly property real cardWidth: (width - (report.summaryColumns - 1) * 10) / report.summaryColumns
                    columns: report.summaryColumns
                    spacing: 10
                    Repeater {
                        model: report.summaryCards
                        delegate: ReportTile {
                            required property var modelData
                            objectName: "summaryCard"
                            width: summary.cardWidth
                            height: summary.cardWidth / report.summaryRatio
                            title: modelData.title
                            value: modelData.value
                            icon: modelData.icon
                            colour: modelData.colour
                        }
                    }
                }

                RowLayout {
                    visible: report.wide
                    Layout.fillWidth: true
                    spacing: 10
                    SearchField { Layout.fillWidth: true }
                    SortBox { Layout.preferredWidth: 185 }
                    ExpandButton {}
                }
                ColumnLayout {
                    visible: !report.wide
                    Layout.fillWidth: true
                    spacing: 8
                    SearchField { Layout.fillWidth: true }
                    RowLayout {
                        Layout.fillWidth: true
                        SortBox { Layout.fillWidth: true }
                        ExpandButton {}
                    }
                }

                Column {
                    objectName: "emptyState"
                    visible: report.showEmpty
                    Layout.fillWidth: true
                    Layout.topMargin: 40
                    spacing: 10
                    MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue8f5"; size: 64; color: Qt.alpha(AppTheme.primary, 0.4) }
                    Label { anchors.horizontalCenter: parent.horizontalCenter; text: "لا توجد مبيعات مطابقة في هذه الفترة"; font.bold: true; color: AppTheme.text }
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: "جرّب تغيير التاريخ أو اختيار فترة أوسع لاستعراض أرباح الموردين"
                        color: AppTheme.mutedText
                    }
                }

                // A positioner, not a layout: the cards are made anew with each search and load.
                Column {
                    id: groupList
                    Layout.fillWidth: true
                    spacing: 12
                    Repeater {
                        model: report.groups
                        delegate: Rectangle {
                            id: group
                            required property string key
                            required property string name
                            required property int count
                            required property string salesText
                            required property string profitText
                            required property string profitColour
                            required property bool withoutSupplier
                            required property bool open
                            required property var items
                            readonly property color accent: withoutSupplier ? AppTheme.warning : AppTheme.info
                            objectName: "supplierGroup"
                            width: groupList.width
                            implicitHeight: groupColumn.implicitHeight
                            radius: AppTheme.cardRadius
                            color: AppTheme.card
                            border.width: open ? 2 : 1
                            border.color: open ? group.accent : AppTheme.border
                            clip: true

                            ColumnLayout {
                                id: groupColumn
                                width: parent.width
                                spacing: 0

                                Item {
                                    objectName: "groupHeader"
                                    Layout.fillWidth: true
                                    implicitHeight: 76
                                    MouseArea {
                                        anchors.fill: parent
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: report.toggle(group.key)
                                    }
                                    RowLayout {
                                        anchors.fill: parent
                                        anchors.leftMargin: 14
                                        anchors.rightMargin: 14
                                        spacing: 10
                                        Rectangle {
                                            implicitWidth: 42
                                            implicitHeight: 42
                                            radius: 21
                                            color: Qt.alpha(group.accent, 0.15)
                                            MaterialIcon { anchors.centerIn: parent; icon: group.withoutSupplier ? "\ue1db" : "\ue558"; size: 22; color: group.accent }
                                        }
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 4
                                            RowLayout {
                                                Layout.fillWidth: true
                                                Label { objectName: "groupName"; Layout.fillWidth: true; Layout.maximumWidth: implicitWidth; text: group.name; font.bold: true; color: AppTheme.text; elide: Text.ElideRight }
                                                Rectangle {
                                                    implicitWidth: Math.max(22, countLabel.implicitWidth + 10)
                                                    implicitHeight: 20
                                                    radius: AppTheme.tileRadius
                                                    color: Qt.alpha(group.accent, 0.15)
                                                    Label { id: countLabel; anchors.centerIn: parent; text: String(group.count); font.pixelSize: 11; font.bold: true; color: group.accent }
                                                }
                                                Item { Layout.fillWidth: true }
                                            }
                                            Label { objectName: "groupSales"; text: group.salesText; font.pixelSize: 12; color: AppTheme.mutedText }
                                        }
                                        Rectangle {
                                            implicitWidth: profitColumn.implicitWidth + 20
                                            implicitHeight: 44
                                            radius: AppTheme.tileRadius
                                            color: Qt.alpha(group.profitColour, 0.1)
                                            Column {
                                                id: profitColumn
                                                anchors.centerIn: parent
                                                Label { anchors.horizontalCenter: parent.horizontalCenter; text: "الربح"; font.pixelSize: 11; color: AppTheme.mutedText }
                                                Label { objectName: "groupProfit"; anchors.horizontalCenter: parent.horizontalCenter; text: group.profitText; font.bold: true; color: group.profitColour }
                                            }
                                        }
                                        MaterialIcon {
                                            icon: "\ue5cf"
                                            size: 24
                                            color: AppTheme.mutedText
                                            rotation: group.open ? 180 : 0
                                            Behavior on rotation { NumberAnimation { duration: 200 } }
                                        }
                                    }
                                }

                                Rectangle { visible: group.open; Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.border }

                                ColumnLayout {
                                    visible: group.open
                                    Layout.fillWidth: true
                                    Layout.margins: 12
                                    spacing: 6
                                    RowLayout {
                                        visible: !report.wide
                                        Layout.fillWidth: true
                                        Label { text: "جدول الأصناف (" + group.count + ")"; font.bold: true; font.pixelSize: 12; color: AppTheme.text }
                                        Item { Layout.fillWidth: true }
                                        Label { text: "اسحب أفقياً لرؤية كافة الأعمدة"; font.pixelSize: 11; color: AppTheme.mutedText }
                                    }
                                    SupplierProductsTable {
                                        Layout.fillWidth: true
                                        items: group.open ? group.items : []
                                        wide: report.wide
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
