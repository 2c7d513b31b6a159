import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One invoice's card in its register (the sales history, the purchases register), its roles as the register wrote
// them: the state's icon and accent, the title and date, the amount and its discount, the person, the payment badge
// and the count of lines, and the cancel button where the invoice may be cancelled. Its parts are named by `kind`
// ("saleCard", "purchaseTitle", "cancelSale", ...).
Rectangle {
    id: card

    required property string invoiceId
    required property string title
    required property string date
    required property string amount
    required property string discount
    required property string person
    required property string badge
    required property string items
    required property string accent
    required property string icon
    required property bool cancelled
    required property bool deletable
    // "sale" or "purchase", as the list's model says.
    property string kind: "sale"
    readonly property string kindName: kind === "sale" ? "Sale" : "Purchase"

    signal opened()
    signal cancelAsked()

    objectName: kind + "Card"
    height: cardColumn.implicitHeight + 24
    radius: AppTheme.cardRadius
    color: AppTheme.card
    border.color: Qt.alpha(accent, 0.35)

    MouseArea {
        objectName: "open" + card.kindName
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.opened()
    }

    Column {
        id: cardColumn
        x: 14
        y: 12
        width: parent.width - 28
        spacing: 8

        RowLayout {
            width: parent.width
            spacing: 10
            Rectangle {
                width: 44; height: 44; radius: AppTheme.controlRadius
                color: Qt.alpha(card.accent, 0.12)
                MaterialIcon { anchors.centerIn: parent; icon: card.icon; size: 24; color: card.accent }
            }
            Column {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: card.kind + "Title"
                    width: parent.width
                    text: card.title
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    font.bold: true
                    font.strikeout: card.cancelled
                    color: card.cancelled ? AppTheme.mutedText : AppTheme.text
                }
                Row {
                    spacing: 4
                    MaterialIcon { icon: "\ue8b5"; size: 14; color: AppTheme.mutedText }
                    Label { text: card.date; font.pixelSize: 12; color: AppTheme.mutedText }
                }
            }
            Column {
                spacing: 2
                Label {
                    objectName: card.kind + "Amount"
                    anchors.right: parent.right
                    text: card.amount
                    font.bold: true
                    font.pixelSize: 16
                    font.strikeout: card.cancelled
                    color: card.cancelled ? AppTheme.mutedText : card.kind === "sale" ? AppTheme.success : AppTheme.teal
                }
                Label {
                    objectName: card.kind + "Discount"
                    anchors.right: parent.right
                    visible: card.discount.length > 0
                    text: card.discount
                    font.pixelSize: 11
                    color: AppTheme.error
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: AppTheme.border }

        RowLayout {
            width: parent.width
            spacing: 8
            MaterialIcon { icon: card.kind === "sale" ? "\ue7fd" : "\ue8d1"; size: 16; color: AppTheme.mutedText }
            Label {
                objectName: card.kind + "Person"
                Layout.fillWidth: true
                text: card.person
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                color: AppTheme.text
            }
            Rectangle {
                objectName: "paymentBadge"
                property string text: card.badge
                width: badgeLabel.implicitWidth + 16
                height: 24
                radius: AppTheme.smallRadius
                color: Qt.alpha(card.accent, 0.12)
                Label { id: badgeLabel; anchors.centerIn: parent; text: card.badge; font.pixelSize: 12; font.bold: true; color: card.accent }
            }
            Rectangle {
                width: itemsLabel.implicitWidth + 16
                height: 24
                radius: AppTheme.smallRadius
                color: Qt.alpha(AppTheme.mutedText, 0.12)
                Label { id: itemsLabel; anchors.centerIn: parent; text: card.items; font.pixelSize: 12; color: AppTheme.mutedText }
            }
            MaterialIcon {
                objectName: "archivedMark"
                visible: card.cancelled
                icon: "\ue149"
                size: 20
                color: AppTheme.mutedText
            }
            ToolButton {
                objectName: "cancel" + card.kindName
                visible: card.deletable
                implicitWidth: 36
                implicitHeight: 36
                text: "\ue872"
                font.family: AppTheme.iconFont
                font.pixelSize: 20
                Material.foreground: AppTheme.error
                onClicked: card.cancelAsked()
            }
        }
    }
}
