import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One product's stock ledger, newest first: the date range and warehouse filters above, one card per movement with
// its running balance, and the printed ledger from the bar.
Page {
    id: root

    property var product: ({})
    signal closeRequested()

    ItemMovementsState { id: ledger; product: root.product }

    background: Rectangle { color: AppTheme.background }

    header: ScreenBar {
        title: "حركة الصنف"
        subtitle: ledger.productName
        onBack: root.closeRequested()
        ToolButton {
            objectName: "printMovements"
            text: "\ue415"
            font.family: AppTheme.iconFont
            font.pixelSize: 24
            Material.foreground: AppTheme.error
            ToolTip.visible: hovered
            ToolTip.text: "طباعة التقرير"
            onClicked: ledger.print()
        }
    }

    component Chip: Label {
        property color tone: AppTheme.mutedText
        leftPadding: 8
        rightPadding: 8
        topPadding: 2
        bottomPadding: 2
        font.pixelSize: 11
        font.bold: true
        color: tone
        background: Rectangle { radius: AppTheme.smallRadius; color: Qt.rgba(parent.tone.r, parent.tone.g, parent.tone.b, 0.12) }
    }

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 1100
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: filters.implicitHeight + 24
                radius: AppTheme.cardRadius
                color: AppTheme.card
                border.color: AppTheme.border
                ColumnLayout {
                    id: filters
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Item {
                            objectName: "rangeRow"
                            Layout.fillWidth: true
                            implicitHeight: 40
                            TapHandler { onTapped: ledger.pickRange() }
                            RowLayout {
                                anchors.fill: parent
                                spacing: 8
                                MaterialIcon { icon: "\ue916"; size: 20; color: AppTheme.primary }
                                Label {
                                    objectName: "rangeText"
                                    Layout.fillWidth: true
                                    text: ledger.rangeText
                                    horizontalAlignment: Text.AlignLeft
                                    elide: Text.ElideRight
                                    font.bold: ledger.hasStart
                                    color: ledger.hasStart ? AppTheme.primary : AppTheme.text
                                }
                            }
                        }
                        Button {
                            objectName: "resetFilter"
                            visible: ledger.canReset
                            flat: true
                            contentItem: Row {
                                spacing: 4
                                MaterialIcon { icon: "\ue5d5"; size: 16; color: AppTheme.error }
                                Label { text: "إعادة ضبط"; font.pixelSize: 12; color: AppTheme.error }
                            }
                            onClicked: ledger.clearFilter()
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        visible: ledger.warehouseNames.length > 1
                        spacing: 8
                        MaterialIcon { icon: "\ue0af"; size: 20; color: AppTheme.mutedText }
                        Label { text: "المخزن:"; color: AppTheme.text }
                        ComboBox {
                            objectName: "warehouseFilter"
                            Layout.fillWidth: true
                            model: ledger.warehouseNames
                            currentIndex: ledger.warehouseIndex
                            onActivated: index => ledger.chooseWarehouse(index)
                        }
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                BusyIndicator {
                    anchors.centerIn: parent
                    running: ledger.isLoading
                    visible: running
                }
                Column {
                    objectName: "noMovements"
                    anchors.centerIn: parent
                    visible: !ledger.isLoading && ledger.movements.count === 0
                    spacing: 10
                    MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue1a1"; size: 72; color: AppTheme.border }
                    Label { anchors.horizontalCenter: parent.horizontalCenter; text: "لا توجد حركات مسجلة لهذا الصنف."; color: AppTheme.mutedText }
                }
                ListView {
                    id: list
                    objectName: "movementList"
                    anchors.fill: parent
                    visible: !ledger.isLoading
                    spacing: 10
                    clip: true
                    model: ledger.movements
                    delegate: Rectangle {
                        id: card
                        required property string label
                        required property string tone
                        required property string icon
                        required property string reference
                        required property string quantityText
                        required property bool positive
                        required property string dateText
                        required property string warehouse
                        required property string balanceText
                        required property string note
                        readonly property color toneColour: tone
                        objectName: "movementCard"
                        width: list.width
                        height: cardRow.implicitHeight + 24
                        radius: AppTheme.rowRadius
                        color: AppTheme.card
                        border.color: AppTheme.border
                        RowLayout {
                            id: cardRow
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 12
                            Rectangle {
                                Layout.alignment: Qt.AlignTop
                                width: 44
                                height: 44
                                radius: AppTheme.controlRadius
                                color: Qt.rgba(card.toneColour.r, card.toneColour.g, card.toneColour.b, 0.12)
                                MaterialIcon { anchors.centerIn: parent; icon: card.icon; size: 22; color: card.toneColour }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 6
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Label { text: card.label; font.bold: true; font.pixelSize: 14; color: AppTheme.text }
                                    Chip { visible: card.reference.length > 0; text: card.reference; tone: card.toneColour }
                                    Item { Layout.fillWidth: true }
                                    Label {
                                        objectName: "quantityText"
                                        text: card.quantityText
                                        font.pixelSize: 15
                                        font.weight: Font.Black
                                        color: card.positive ? AppTheme.success : AppTheme.error
                                    }
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Label { text: card.dateText; font.pixelSize: 11; color: AppTheme.mutedText }
                                    Chip { visible: card.warehouse.length > 0; text: card.warehouse; font.bold: false }
                                    Item { Layout.fillWidth: true }
                                    Chip { objectName: "balanceText"; text: card.balanceText; tone: AppTheme.text }
                                }
                                Label {
                                    Layout.fillWidth: true
                                    visible: card.note.length > 0
                                    text: card.note
                                    wrapMode: Text.Wrap
                                    font.italic: true
                                    font.pixelSize: 11
                                    color: AppTheme.mutedText
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
