import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The store's past stock transfers, newest first; a card opens to show its lines and notes.
Page {
    id: root

    signal closeRequested()

    TransferHistory { id: history }

    background: Rectangle { color: AppTheme.background }

    header: ScreenBar {
        title: "سجل التحويلات المخزنية"
        onBack: root.closeRequested()
        ToolButton {
            text: "\ue415"
            font.family: AppTheme.iconFont
            font.pixelSize: 24
            Material.foreground: AppTheme.error
            ToolTip.visible: hovered
            ToolTip.text: "طباعة السجل"
            onClicked: history.print()
        }
    }

    Column {
        objectName: "noTransfers"
        anchors.centerIn: parent
        visible: history.transfers.count === 0
        spacing: 10
        MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue889"; size: 72; color: AppTheme.border }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "لا توجد عمليات تحويل سابقة"; font.bold: true; font.pixelSize: 17; color: AppTheme.text }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "سيتم أرشفة وتوثيق أي عملية تحويل بين المخازن هنا تلقائياً"; color: AppTheme.mutedText }
    }

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 1100
        ListView {
            id: list
            objectName: "transferList"
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            clip: true
            model: history.transfers
            delegate: Rectangle {
                id: card
                required property string from
                required property string to
                required property string date
                required property string count
                required property string notes
                required property var lines
                property bool open: false
                objectName: "transferCard"
                width: list.width
                height: cardColumn.implicitHeight + 24
                radius: AppTheme.cardRadius
                color: AppTheme.card
                border.color: AppTheme.border
                TapHandler { onTapped: card.open = !card.open }
                Column {
                    id: cardColumn
                    x: 16
                    y: 12
                    width: parent.width - 32
                    spacing: 6
                    RowLayout {
                        width: parent.width
                        spacing: 8
                        MaterialIcon { icon: "\ue8d4"; size: 24; color: AppTheme.brand }
                        Label { Layout.maximumWidth: parent.width / 3; text: card.from; elide: Text.ElideRight; font.bold: true; color: AppTheme.text }
                        MaterialIcon { icon: "\ue5c4"; size: 18; color: AppTheme.mutedText }
                        Label { Layout.maximumWidth: parent.width / 3; text: card.to; elide: Text.ElideRight; font.bold: true; color: AppTheme.text }
                        Item { Layout.fillWidth: true }
                        MaterialIcon { icon: card.open ? "\ue5ce" : "\ue5cf"; size: 22; color: AppTheme.mutedText }
                    }
                    Label { text: card.date; font.pixelSize: 12; color: AppTheme.mutedText }
                    Label { visible: card.open; text: card.count; font.bold: true; color: AppTheme.text; topPadding: 6 }
                    Repeater {
                        model: card.open ? card.lines : []
                        delegate: RowLayout {
                            required property var modelData
                            width: cardColumn.width
                            MaterialIcon { icon: "\ue1a1"; size: 18; color: AppTheme.mutedText }
                            Label { Layout.fillWidth: true; text: modelData.name; color: AppTheme.text }
                            Label { text: modelData.quantityText; font.bold: true; color: AppTheme.success }
                        }
                    }
                    Label {
                        visible: card.open && card.notes.length > 0
                        text: "ملاحظات: " + card.notes
                        font.italic: true
                        color: AppTheme.mutedText
                    }
                }
            }
        }
    }
}
