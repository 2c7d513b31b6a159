import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One customer or supplier of the lists: who, how to reach them, their balance and last movement, with the call,
// WhatsApp and account actions; a tap elsewhere opens the account too (PersonCardState). Call and WhatsApp are there
// only for a stored phone.
Rectangle {
    id: root

    required property var person
    readonly property color accent: card.isCustomer ? AppTheme.success : AppTheme.sky

    PersonCardState { id: card; person: root.person }

    implicitHeight: content.implicitHeight + 24
    radius: AppTheme.cardRadius
    color: AppTheme.card
    border.color: AppTheme.border

    MouseArea { anchors.fill: parent; onClicked: card.openAccount() }

    ColumnLayout {
        id: content
        x: 14
        y: 12
        width: parent.width - 28
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                width: 50; height: 50; radius: AppTheme.rowRadius
                color: Qt.alpha(root.accent, 0.15)
                Label { objectName: "avatar"; anchors.centerIn: parent; text: card.avatar; font.bold: true; font.pixelSize: 20; color: root.accent }
            }
            Column {
                Layout.fillWidth: true
                spacing: 2
                // From the reading side (the alignment and the rows' anchors are mirrored), also for a name in Latin
                // letters and for the digits of a phone.
                Label {
                    objectName: "personName"
                    width: parent.width
                    text: card.name
                    font.bold: true
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    color: AppTheme.text
                }
                Row {
                    anchors.left: parent.left
                    spacing: 4
                    MaterialIcon { icon: "\ue0cd"; size: 14; color: AppTheme.mutedText }
                    Label {
                        objectName: "phone"
                        text: card.phoneText
                        font.pixelSize: 12
                        color: AppTheme.mutedText
                        LayoutMirroring.enabled: false
                    }
                }
                Row {
                    anchors.left: parent.left
                    visible: card.lastMovement.length > 0
                    spacing: 4
                    MaterialIcon { icon: "\ue889"; size: 14; color: AppTheme.mutedText }
                    Label { objectName: "lastMovement"; text: card.lastMovement; font.pixelSize: 12; color: AppTheme.mutedText }
                }
            }
            Column {
                spacing: 4
                Rectangle {
                    anchors.right: parent.right
                    width: badge.implicitWidth + (card.isCustomer ? 16 : 0)
                    height: badge.implicitHeight + (card.isCustomer ? 6 : 0)
                    radius: AppTheme.smallRadius
                    color: card.isCustomer ? Qt.alpha(AppTheme.ledgerTone(card.balanceTone), 0.12) : "transparent"
                    Label {
                        id: badge
                        objectName: "badge"
                        anchors.centerIn: parent
                        text: card.badge
                        font.pixelSize: 11
                        font.bold: card.isCustomer
                        color: card.isCustomer ? AppTheme.ledgerTone(card.balanceTone) : AppTheme.mutedText
                    }
                }
                Label {
                    objectName: "balance"
                    anchors.right: parent.right
                    text: card.balanceText
                    font.bold: true
                    color: AppTheme.ledgerTone(card.balanceTone)
                }
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.border }
        RowLayout {
            Layout.fillWidth: true
            QuickAction { objectName: "callAction"; visible: card.hasPhone; label: "اتصال"; glyph: "\ue0b0"; tone: AppTheme.success; onClicked: card.call() }
            QuickAction { objectName: "whatsAppAction"; visible: card.hasPhone; label: "واتساب"; glyph: "\ue0b7"; tone: AppTheme.whatsApp; onClicked: card.whatsApp() }
            QuickAction { objectName: "detailsAction"; label: "التفاصيل"; glyph: "\ue88e"; tone: root.accent; onClicked: card.openAccount() }
        }
    }

    component QuickAction: ItemDelegate {
        id: action
        property string label
        property string glyph
        property color tone
        Layout.fillWidth: true
        contentItem: Item {
            implicitHeight: actionRow.implicitHeight
            Row {
                id: actionRow
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon { icon: action.glyph; size: 18; color: action.tone }
                Label { text: action.label; font.bold: true; color: action.tone }
            }
        }
    }
}
