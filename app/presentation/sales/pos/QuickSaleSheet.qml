import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Selling something not in the catalogue: each accepted entry adds a line and empties the fields, and the sheet
// stays open for the next one.
BottomSheet {
    id: root

    property QuickSaleForm form

    function add() {
        if (!root.form || !root.form.add(name.text, price.text, quantity.text, cost.text, unit.text))
            return
        for (const field of [name, price, quantity, cost, unit])
            field.text = ""
    }

    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        Rectangle {
            width: 40
            height: 40
            radius: AppTheme.controlRadius
            color: AppTheme.primaryTint
            MaterialIcon { anchors.centerIn: parent; icon: "\ue3e7"; color: AppTheme.primary }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label { text: "بيع سريع"; font.pixelSize: 17; font.bold: true; color: AppTheme.text }
            Label { text: "منتج أو خدمة غير مسجلة في المخزون"; font.pixelSize: 11; color: AppTheme.mutedText }
        }
        ToolButton {
            text: "\ue5cd"
            font.family: AppTheme.iconFont
            onClicked: root.close(undefined)
        }
    }
    Item { width: parent.width; height: 12 }
    GridLayout {
        x: 20
        width: parent.width - 40
        columns: 2
        columnSpacing: 12
        rowSpacing: 6
        LabelledField { id: name; objectName: "quickName"; Layout.columnSpan: 2; label: "اسم المنتج / الخدمة *"; icon: "\ue54e" }
        LabelledField { id: price; objectName: "quickPrice"; label: "السعر *"; icon: "\ue263"; numeric: true }
        LabelledField { id: quantity; objectName: "quickQuantity"; label: "الكمية *"; icon: "\ue9ef"; numeric: true }
        LabelledField { id: cost; objectName: "quickCost"; label: "سعر التكلفة (لا يُعرض للعميل)"; icon: "\ue227"; numeric: true }
        LabelledField { id: unit; objectName: "quickUnit"; label: "الوحدة (اختياري)"; icon: "\ue8e6" }
    }
    Item { width: parent.width; height: 12 }
    Button {
        objectName: "quickAdd"
        x: 20
        width: parent.width - 40
        height: 52
        highlighted: true
        Material.background: AppTheme.primary
        text: "إضافة للسلة"
        font.bold: true
        font.pixelSize: 15
        onClicked: root.add()
    }
    Item { width: parent.width; height: 20 }
}
