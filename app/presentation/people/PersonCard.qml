import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One supplier of the supplier list: who, how to reach them, what the shop owes them and their last movement, with
// the call, WhatsApp and account actions; a tap elsewhere opens the account too (SupplierCardState).
Rectangle {
    id: root

    required property var person

    SupplierCardState { id: card; person: root.person }

    implicitHeight: content.implicitHeight + 24
    radius: 16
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
                width: 48; height: 48; radius: 14
                color: Qt.alpha("#0EA5E9", 0.15)
                Label { objectName: "avatar"; anchors.centerIn: parent; text: card.avatar; font.bold: true; font.pixelSize: 20; color: "#0EA5E9" }
            }
            Column {
                Layout.fillWidth: true
                spacing: 2
                Label { objectName: "supplierName"; width: parent.width; text: card.name; font.bold: true; elide: Text.ElideRight; color: AppTheme.text }
                Row {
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
                    visible: card.lastMovement.length > 0
                    spacing: 4
                    MaterialIcon { icon: "\ue889"; size: 14; color: AppTheme.mutedText }
                    Label { objectName: "lastMovement"; text: card.lastMovement; font.pixelSize: 12; color: AppTheme.mutedText }
                }
            }
            Column {
                Label { anchors.right: parent.right; text: "الرصيد"; font.pixelSize: 11; color: AppTheme.mutedText }
                Label {
                    objectName: "supplierBalance"
                    anchors.right: parent.right
                    text: card.balanceText
                    font.bold: true
                    color: card.balanceNegative ? "#EF4444" : "#10B981"
                }
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.border }
        RowLayout {
            Layout.fillWidth: true
            QuickAction { objectName: "callAction"; available: card.canCall; label: "اتصال"; glyph: "\ue0b0"; tone: "#10B981"; onChosen: card.call() }
            QuickAction { objectName: "whatsAppAction"; label: "واتساب"; glyph: "\ue0b7"; tone: "#25D366"; onChosen: card.whatsApp() }
            QuickAction { objectName: "detailsAction"; label: "التفاصيل"; glyph: "\ue88e"; tone: "#0EA5E9"; onChosen: card.openAccount() }
        }
    }

    component QuickAction: ItemDelegate {
        id: action
        property string label
        property string glyph
        property color tone
        // An unavailable action is dimmed and takes the tap without acting, so it does not open the account either.
        property bool available: true
        signal chosen()
        Layout.fillWidth: true
        opacity: available ? 1 : 0.4
        contentItem: Row {
            spacing: 6
            MaterialIcon { icon: action.glyph; size: 18; color: action.tone }
            Label { text: action.label; font.bold: true; color: action.tone }
        }
        onClicked: if (available) chosen()
    }
}
