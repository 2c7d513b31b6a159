import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One product of the point of sale's grid: its picture, stock badge, name, category and price, and the add button,
// veiled and barred while the product may not be sold (out of stock where negative stock is not allowed). A tap
// offers it to the cart, whose rules are SalesViewState's.
Rectangle {
    id: card
    required property int index
    required property string name
    required property string category
    required property string priceText
    required property string stockText
    required property bool outOfStock
    required property bool lowStock
    required property bool blocked
    property bool compact: false
    property string currency
    signal tapped()

    objectName: "productCard"
    radius: AppTheme.cardRadius
    color: AppTheme.card
    border.color: AppTheme.border
    clip: true

    MouseArea { anchors.fill: parent; onClicked: card.tapped() }

    Rectangle {
        id: picture
        width: parent.width
        height: parent.height * (card.compact ? 0.38 : 0.45)
        color: AppTheme.primaryTint
        radius: AppTheme.cardRadius
        MaterialIcon {
            anchors.centerIn: parent
            icon: "\ue1a1"
            size: 40
            color: AppTheme.primary
            opacity: card.outOfStock ? 0.35 : 0.8
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: AppTheme.glass
            opacity: card.blocked ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
        StockBadge {
            objectName: "stockBadge"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            text: card.stockText
            tone: card.outOfStock ? AppTheme.error : card.lowStock ? AppTheme.errorText : AppTheme.idleTone
        }
    }
    ColumnLayout {
        anchors.top: picture.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        spacing: 4
        // The name takes the room the price row leaves, up to its own height: a long one is cut short with an
        // ellipsis instead of pushing the add button out of the card.
        Label {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumHeight: implicitHeight
            text: card.name
            font.bold: true
            wrapMode: Text.Wrap
            maximumLineCount: card.compact ? 2 : 4
            elide: Text.ElideRight
            verticalAlignment: Text.AlignTop
            color: card.outOfStock ? AppTheme.mutedText : AppTheme.text
        }
        Label {
            visible: !card.compact && card.category.length > 0
            text: card.category
            font.pixelSize: 11
            elide: Text.ElideRight
            Layout.maximumWidth: parent.width
            color: AppTheme.mutedText
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: card.priceText + " " + card.currency
                font.bold: true
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                color: card.outOfStock ? AppTheme.mutedText : AppTheme.primary
            }
            Rectangle {
                width: 30
                height: 30
                radius: AppTheme.smallRadius
                color: card.blocked ? AppTheme.border : AppTheme.primary
                MaterialIcon {
                    anchors.centerIn: parent
                    icon: card.blocked ? "\ue14b" : "\ue854"
                    size: 18
                    color: card.blocked ? AppTheme.mutedText : AppTheme.onAccent
                }
            }
        }
    }
}
