import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The account's further actions (the statement options, a debt increase and a settlement discount) or, with
// `statement`, the statement options (the whole history, a chosen period, chosen invoices). Each closes the sheet
// first.
BottomSheet {
    id: root

    property var account: null
    property var page: null
    property bool statement: false

    component Action: ItemDelegate {
        id: action
        property string glyph
        property color tone
        x: 20
        width: parent.width - 40
        height: 60
        contentItem: RowLayout {
            spacing: 12
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: AppTheme.tileRadius
                color: Qt.rgba(action.tone.r, action.tone.g, action.tone.b, 0.15)
                MaterialIcon { anchors.centerIn: parent; icon: action.glyph; size: 22; color: action.tone }
            }
            Label { Layout.fillWidth: true; text: action.text; color: AppTheme.text; font.pixelSize: 15 }
            MaterialIcon { icon: "\ue5e0"; size: 18; color: AppTheme.mutedText }
        }
    }

    Label { width: parent.width; leftPadding: 20; rightPadding: 20; topPadding: 12; bottomPadding: 8; text: root.statement ? "خيارات كشف الحساب" : "خيارات إضافية"; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
    Action {
        objectName: "statementAction"
        visible: !root.statement
        text: "كشف حساب العميل"
        glyph: "\ue873"
        tone: AppTheme.brand
        onClicked: { root.close(undefined); root.account.statementOptions() }
    }
    Action {
        objectName: "fullStatement"
        visible: root.statement
        text: "كشف حساب كامل"
        glyph: "\ue873"
        tone: AppTheme.violet
        onClicked: { root.close(undefined); root.account.printStatement() }
    }
    Action {
        objectName: "periodStatement"
        visible: root.statement
        text: "كشف لفترة محددة"
        glyph: "\ue916"
        tone: AppTheme.info
        onClicked: { root.close(undefined); root.account.printPeriodStatement() }
    }
    Action {
        objectName: "pickInvoices"
        visible: root.statement
        text: "طباعة فاتورة محددة"
        glyph: "\ue8ad"
        tone: AppTheme.teal
        onClicked: { root.close(undefined); root.account.pickInvoices() }
    }
    Action {
        objectName: "debtAction"
        visible: !root.statement && root.account && root.account.canTrade
        text: "تسجيل زيادة دين"
        glyph: "\ue5d8"
        tone: AppTheme.warning
        onClicked: { root.close(undefined); root.page.openEntry("debt") }
    }
    Action {
        objectName: "discountAction"
        visible: !root.statement && root.account && root.account.canTrade
        text: "إضافة خصم للعميل"
        glyph: "\ue892"
        tone: AppTheme.pink
        onClicked: { root.close(undefined); root.page.openEntry("discount") }
    }
    Item { width: 1; height: 20 }
}
