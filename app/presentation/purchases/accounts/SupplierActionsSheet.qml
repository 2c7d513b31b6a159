import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The supplier account's further actions ("خيارات إضافية") or its statement options ("خيارات كشف الحساب"); each
// row closes the sheet before it opens what it names.
BottomSheet {
    id: root

    required property SupplierAccountState account
    property bool statement: false

    function choose(action) {
        const account = root.account
        root.close(undefined)
        action(account)
    }

    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: root.statement ? "خيارات كشف الحساب" : "خيارات إضافية"
        font.bold: true
        font.pixelSize: 18
        color: AppTheme.text
        bottomPadding: 12
    }
    Repeater {
        model: root.statement
               ? [{key: "fullStatement", label: "كشف حساب كامل", icon: "\ue873", tone: AppTheme.violet},
                  {key: "periodStatement", label: "كشف لفترة محددة", icon: "\ue916", tone: AppTheme.info},
                  {key: "pickInvoices", label: "طباعة فاتورة محددة", icon: "\ue8ad", tone: AppTheme.teal}]
               : [{key: "statementOptions", label: "كشف حساب المورد", icon: "\ue873", tone: AppTheme.violet},
                  {key: "addDiscount", label: "تسجيل خصم مكتسب", icon: "\ue54e", tone: AppTheme.pink}]
        delegate: ItemDelegate {
            required property var modelData
            objectName: modelData.key
            width: root.sheet.width
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    width: 40; height: 40; radius: AppTheme.controlRadius
                    color: Qt.alpha(modelData.tone, 0.15)
                    MaterialIcon { anchors.centerIn: parent; icon: modelData.icon; color: modelData.tone }
                }
                Label { Layout.fillWidth: true; text: modelData.label; font.bold: true; color: AppTheme.text }
                MaterialIcon { icon: "\ue5cb"; size: 20; color: AppTheme.mutedText }
            }
            onClicked: {
                const key = modelData.key
                root.choose(account => {
                    if (key === "fullStatement") account.printFullStatement()
                    else if (key === "periodStatement") account.printPeriodStatement()
                    else if (key === "pickInvoices") account.pickInvoices()
                    else if (key === "statementOptions") account.statementOptions()
                    else account.addDiscount()
                })
            }
        }
    }
    Item { width: 1; height: 20 }
}
