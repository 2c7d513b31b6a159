import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The supplier of a new purchase: a tap closes the sheet and opens that supplier's account with the purchase sheet
// over it. A new supplier may be added from here (the only way on with none yet), who is then chosen so.
BottomSheet {
    id: root

    required property PurchasesViewState registerView

    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "اختر المورد لإنشاء الفاتورة"
        font.bold: true
        font.pixelSize: 18
        color: AppTheme.text
        bottomPadding: 12
    }
    Repeater {
        model: root.registerView.suppliers
        delegate: ItemDelegate {
            id: choice
            required property string supplierId
            required property string name
            objectName: "supplier_" + supplierId
            width: root.sheet.width
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    width: 36; height: 36; radius: 18
                    color: Qt.alpha(AppTheme.teal, 0.15)
                    MaterialIcon { anchors.centerIn: parent; icon: "\ue7fd"; size: 20; color: AppTheme.teal }
                }
                Label { Layout.fillWidth: true; text: choice.name; color: AppTheme.text }
            }
            onClicked: {
                const chosen = choice.supplierId
                const view = root.registerView
                root.close(undefined)
                view.chooseSupplier(chosen)
            }
        }
    }
    Label {
        objectName: "noSuppliers"
        visible: root.registerView.suppliers.count === 0
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "لا يوجد موردين مسجلين"
        color: AppTheme.mutedText
        topPadding: 12
        bottomPadding: 12
    }
    Button {
        objectName: "addSupplier"
        x: 20
        width: parent.width - 40
        highlighted: true
        Material.background: AppTheme.teal
        text: "إضافة مورد جديد"
        onClicked: {
            const view = root.registerView
            root.close(undefined)
            view.addSupplier()
        }
    }
    Button {
        objectName: "cancelChooser"
        x: 20
        width: parent.width - 40
        flat: true
        text: "إلغاء"
        onClicked: root.close(undefined)
    }
    Item { width: 1; height: 16 }
}
