import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One product of the point of sale's list: its icon, name, stock badge, category and price. A tap offers it to the
// cart, whose rules are SalesViewState's.
Rectangle {
    id: row
    required property int index
    required property string name
    required property string category
    required property string priceText
    required property string stockText
    required property bool outOfStock
    required property bool lowStock
    property string currency
    signal tapped()

    objectName: "productRow"
    height: 76
    radius: AppTheme.controlRadius
    color: AppTheme.card
    border.color: AppTheme.border
    MouseArea { anchors.fill: parent; onClicked: row.tapped() }
    RowLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10
        Rectangle {
            Layout.preferredWidth: 54
            Layout.preferredHeight: 54
            radius: AppTheme.tileRadius
            color: AppTheme.primaryTint
            MaterialIcon { anchors.centerIn: parent; icon: "\ue1a1"; color: AppTheme.brand }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Label { text: row.name; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true; color: AppTheme.text }
                StockBadge {
                    text: row.stockText
                    tone: row.outOfStock ? AppTheme.error : row.lowStock ? AppTheme.orange : AppTheme.success
                }
            }
            Label { text: row.category; font.pixelSize: 11; color: AppTheme.mutedText }
            Label {
                Layout.alignment: Qt.AlignLeft
                text: row.priceText + " " + row.currency
                font.bold: true
                color: AppTheme.brand
            }
        }
    }
}
