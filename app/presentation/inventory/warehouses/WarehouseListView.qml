import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The store's warehouses as cards: a grid from 900 wide, a column below; add, edit and delete through the sheet and
// the confirmation, and the way to a warehouse's products, the transfer form and the transfer history.
Page {
    id: root

    signal closeRequested()

    WarehouseListState { id: listState }
    readonly property bool grid: listState.isGrid(root.width)
    readonly property int columns: grid ? Math.max(1, Math.ceil((content.width + 16) / (450 + 16))) : 1

    background: Rectangle { color: AppTheme.background }

    header: ScreenBar {
        title: "إدارة المخازن"
        onBack: root.closeRequested()
        ToolButton {
            objectName: "openHistory"
            text: "\ue889"
            font.family: AppTheme.iconFont
            font.pixelSize: 24
            Material.foreground: AppTheme.primary
            ToolTip.visible: hovered
            ToolTip.text: "سجل التحويلات"
            onClicked: listState.openHistory()
        }
        ToolButton {
            objectName: "openTransferBar"
            visible: listState.canWrite
            text: "\ue8d4"
            font.family: AppTheme.iconFont
            font.pixelSize: 24
            Material.foreground: AppTheme.primary
            ToolTip.visible: hovered
            ToolTip.text: "تحويل مخزني"
            onClicked: listState.openTransfer()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: listState.isLoading && listState.warehouses.count === 0
        running: visible
    }

    Column {
        objectName: "emptyWarehouses"
        anchors.centerIn: parent
        visible: !listState.isLoading && listState.warehouses.count === 0
        spacing: 12
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120; height: 120; radius: 60
            color: AppTheme.primaryTint
            MaterialIcon { anchors.centerIn: parent; icon: "\ue0af"; size: 64; color: AppTheme.brand }
        }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "لا توجد مخازن مضافة بعد"; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "قم بإضافة مخزن جديد لإدارة الكميات والتحويلات بكل سهولة"; color: AppTheme.mutedText }
        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: listState.canWrite
            text: "إضافة مخزن جديد"
            icon.source: ""
            highlighted: true
            Material.background: AppTheme.brand
            onClicked: listState.openAdd()
        }
    }

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 1100
        visible: listState.warehouses.count > 0

        Flickable {
            id: scroller
            anchors.fill: parent
            contentHeight: content.implicitHeight + 96
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: content
                x: 16
                y: 16
                width: scroller.width - 32
                spacing: 16

                Rectangle {
                    objectName: "warehouseHeader"
                    width: parent.width
                    height: 84
                    radius: AppTheme.cardRadius
                    color: AppTheme.card
                    border.color: AppTheme.border
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 12
                        MaterialIcon { icon: "\ue0af"; size: 32; color: AppTheme.brand }
                        Column {
                            Layout.fillWidth: true
                            Label { text: "المخازن المتاحة"; font.bold: true; font.pixelSize: 16; color: AppTheme.text }
                            Label { objectName: "warehouseCount"; text: listState.countText; color: AppTheme.mutedText }
                        }
                        Button {
                            objectName: "openTransfer"
                            visible: listState.canWrite
                            flat: true
                            text: "⇄  تحويل مخزني"
                            Material.foreground: AppTheme.brand
                            onClicked: listState.openTransfer()
                        }
                    }
                }

                Flow {
                    objectName: "warehouseCards"
                    width: parent.width
                    spacing: root.grid ? 16 : 12
                    Repeater {
                        model: listState.warehouses
                        delegate: Rectangle {
                            id: card
                            required property int index
                            required property string name
                            required property string code
                            required property string address
                            required property bool isDefault
                            objectName: "warehouseCard"
                            width: root.grid ? (content.width - 16 * (root.columns - 1)) / root.columns : content.width
                            height: root.grid ? 210 : cardColumn.implicitHeight + 32
                            radius: AppTheme.cardRadius
                            color: AppTheme.card
                            border.width: isDefault ? 2 : 1
                            border.color: isDefault ? AppTheme.brand : AppTheme.border
                            ColumnLayout {
                                id: cardColumn
                                anchors.fill: parent
                                anchors.margins: 16
                                spacing: 8
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 10
                                    Rectangle {
                                        width: 44; height: 44; radius: AppTheme.controlRadius
                                        color: card.isDefault ? AppTheme.primaryTint : Qt.alpha(AppTheme.mid, 0.12)
                                        MaterialIcon { anchors.centerIn: parent; icon: "\ue0af"; size: 24; color: card.isDefault ? AppTheme.brand : AppTheme.mutedText }
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: card.name
                                        elide: Text.ElideRight
                                        font.bold: true
                                        font.pixelSize: 16
                                        color: AppTheme.text
                                    }
                                    Rectangle {
                                        visible: card.isDefault
                                        radius: AppTheme.smallRadius
                                        height: 26
                                        width: defaultLabel.implicitWidth + 16
                                        color: AppTheme.primaryTint
                                        Label { id: defaultLabel; anchors.centerIn: parent; text: "الافتراضي ⭐️"; font.pixelSize: 12; font.bold: true; color: AppTheme.brand }
                                    }
                                }
                                Label { visible: card.code.length > 0; text: "كود: " + card.code; color: AppTheme.mutedText }
                                RowLayout {
                                    visible: card.address.length > 0
                                    Layout.fillWidth: true
                                    MaterialIcon { icon: "\ue55f"; size: 16; color: AppTheme.mutedText }
                                    Label { Layout.fillWidth: true; text: card.address; elide: Text.ElideRight; color: AppTheme.mutedText }
                                }
                                Item { Layout.fillHeight: true }
                                Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.border }
                                RowLayout {
                                    Layout.fillWidth: true
                                    Button {
                                        objectName: "showProducts"
                                        flat: true
                                        text: "عرض المنتجات"
                                        Material.foreground: AppTheme.brand
                                        onClicked: listState.openProducts(card.index)
                                    }
                                    Item { Layout.fillWidth: true }
                                    ToolButton {
                                        objectName: "editWarehouse"
                                        visible: listState.canWrite
                                        text: "\ue3c9"
                                        font.family: AppTheme.iconFont
                                        font.pixelSize: 20
                                        Material.foreground: AppTheme.info
                                        onClicked: listState.openEdit(card.index)
                                    }
                                    ToolButton {
                                        objectName: "deleteWarehouse"
                                        visible: listState.canWrite && !card.isDefault
                                        text: "\ue872"
                                        font.family: AppTheme.iconFont
                                        font.pixelSize: 20
                                        Material.foreground: AppTheme.error
                                        onClicked: listState.confirmDelete(card.index)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Button {
        objectName: "addWarehouse"
        visible: listState.canWrite
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 20
        height: 56
        leftPadding: 20
        rightPadding: 20
        text: "+  إضافة مخزن"
        font.bold: true
        highlighted: true
        Material.background: AppTheme.brand
        onClicked: listState.openAdd()
    }
}
