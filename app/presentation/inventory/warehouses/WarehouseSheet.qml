import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Adds or edits a warehouse: its name, code and address and whether it is the default one (WarehouseForm); the
// sheet closes once the warehouse is stored, and a second tap while it is saved writes nothing.
BottomSheet {
    id: root

    required property WarehouseForm form
    readonly property var warehouse: form.warehouse
    readonly property bool isEdit: form.isEdit

    dismissible: !form.busy

    Connections {
        target: root.form
        function onDone() { root.close(true) }
    }

    component Entry: Column {
        property alias label: caption.text
        property alias icon: input.icon
        property alias text: input.text
        property alias fieldName: input.objectName
        x: 20
        width: parent.width - 40
        spacing: 6
        Label { id: caption; font.bold: true; font.pixelSize: 12; color: AppTheme.mutedText }
        FormField { id: input; width: parent.width; iconColor: AppTheme.brand }
    }

    Item { width: 1; height: 12 }
    RowLayout {
        x: 20
        width: parent.width - 40
        MaterialIcon { icon: root.isEdit ? "\ue3c9" : "\ue145"; size: 26; color: AppTheme.brand }
        Label {
            Layout.fillWidth: true
            text: root.isEdit ? "تعديل بيانات المخزن" : "إضافة مخزن جديد"
            font.bold: true
            font.pixelSize: 18
            color: AppTheme.text
        }
    }
    Item { width: 1; height: 12 }
    Entry { id: name; fieldName: "warehouseName"; label: "اسم المخزن *"; icon: "\ue0af"; text: root.warehouse.name ?? "" }
    Item { width: 1; height: 10 }
    Entry { id: code; fieldName: "warehouseCode"; label: "كود / رمز المخزن (اختياري)"; icon: "\ue85d"; text: root.warehouse.code ?? "" }
    Item { width: 1; height: 10 }
    Entry { id: address; fieldName: "warehouseAddress"; label: "العنوان / الموقع (اختياري)"; icon: "\ue55f"; text: root.warehouse.address ?? "" }
    Item { width: 1; height: 6 }
    CheckDelegate {
        id: isDefault
        objectName: "warehouseDefault"
        x: 20
        width: parent.width - 40
        checked: root.warehouse.isDefault ?? false
        contentItem: Column {
            rightPadding: isDefault.indicator.width + 8
            Label { text: "تعيين كمخزن افتراضي"; font.bold: true; color: AppTheme.text }
            Label { text: "سيتم تفعيل اختيار هذا المخزن تلقائياً في الفواتير"; font.pixelSize: 12; color: AppTheme.mutedText }
        }
    }
    Item { width: 1; height: 10 }
    BusyButton {
        objectName: "saveWarehouse"
        x: 20
        width: parent.width - 40
        height: 55
        text: "حفظ البيانات"
        busy: root.form.busy
        onClicked: root.form.save({ name: name.text, code: code.text, address: address.text,
                                    isDefault: isDefault.checked })
    }
    Item { width: 1; height: 20 }
}
