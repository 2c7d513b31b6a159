import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The products of one supplier card: seven columns in a table at least 850 wide (680 on a narrow window) that
// scrolls sideways with its bar always shown. The cells come written from the report's state.
Flickable {
    id: root

    property var items: []
    property bool wide: true
    readonly property real tableWidth: Math.max(width, wide ? 850 : 680)
    readonly property real nameWidth: wide ? 220 : 160
    readonly property real columnWidth: (tableWidth - nameWidth - 60) / 6

    implicitHeight: table.implicitHeight + 14
    contentWidth: tableWidth
    contentHeight: table.implicitHeight
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.horizontal: ScrollBar { objectName: "tableScrollBar"; policy: ScrollBar.AlwaysOn }
    // Right to left the table begins at its right end, where the product names stand.
    onContentWidthChanged: contentX = Math.max(0, contentWidth - width)
    onWidthChanged: contentX = Math.max(0, contentWidth - width)

    component Cell: Label {
        Layout.preferredWidth: root.columnWidth
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        font.pixelSize: 13
        color: AppTheme.text
    }

    ColumnLayout {
        id: table
        width: root.tableWidth
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 36
            radius: AppTheme.smallRadius
            color: Qt.alpha(AppTheme.primary, AppTheme.dark ? 0.2 : 0.08)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 8
                Label { Layout.preferredWidth: root.nameWidth; text: "اسم الصنف"; font.bold: true; font.pixelSize: 12; color: AppTheme.text; horizontalAlignment: Text.AlignLeft }
                Repeater {
                    model: ["الكمية المباعة", "سعر الشراء", "سعر البيع", "إجمالي المبيعات", "إجمالي الربح", "هامش الربح"]
                    delegate: Cell { required property string modelData; text: modelData; font.bold: true; font.pixelSize: 12 }
                }
            }
        }

        Column {
            Layout.fillWidth: true
            Repeater {
                model: root.items
                delegate: Rectangle {
                    id: line
                    required property var modelData
                    required property int index
                    objectName: "productLine"
                    property string margin: modelData.margin
                    property color marginColour: modelData.marginColour
                    property string profit: modelData.profit
                    width: root.tableWidth
                    height: 40
                    color: index % 2 === 1 ? Qt.alpha(AppTheme.border, 0.35) : "transparent"
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        spacing: 8
                        RowLayout {
                            Layout.preferredWidth: root.nameWidth
                            Layout.maximumWidth: root.nameWidth
                            spacing: 4
                            Label { Layout.fillWidth: true; Layout.maximumWidth: implicitWidth; text: line.modelData.name; elide: Text.ElideRight; font.pixelSize: 13; color: AppTheme.text; horizontalAlignment: Text.AlignLeft }
                            Rectangle {
                                visible: line.modelData.category.length > 0
                                implicitWidth: categoryLabel.implicitWidth + 10
                                implicitHeight: 18
                                radius: AppTheme.badgeRadius
                                color: Qt.alpha(AppTheme.mutedText, 0.15)
                                Label { id: categoryLabel; anchors.centerIn: parent; text: line.modelData.category; font.pixelSize: 10; color: AppTheme.mutedText }
                            }
                            Item { Layout.fillWidth: true }
                        }
                        Cell { text: line.modelData.quantity }
                        Cell { text: line.modelData.cost }
                        Cell { text: line.modelData.price }
                        Cell { text: line.modelData.sales }
                        Cell { text: line.profit; color: line.modelData.profitColour; font.bold: true }
                        Cell { objectName: "marginCell"; text: line.margin; color: line.marginColour; font.bold: true }
                    }
                }
            }
        }
    }
}
