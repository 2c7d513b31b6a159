import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A product typed by hand during a purchase: its data, prices, carton, quantity, barcode and expiry date. Every field
// writes its text into the form, which checks and reads it; the sheet closes once the product is in the cart.
BottomSheet {
    id: root

    property PurchaseProductForm form

    maxHeightRatio: 0.88

    // A labelled field whose text is the form's field `key`.
    component Entry: Column {
        id: entry
        property string key
        property alias label: caption.text
        property alias icon: input.icon
        property bool number: false
        // A barcode: the camera button fills it with the code read.
        property bool scannable: false
        x: 20
        width: parent ? parent.width - 40 : 0
        spacing: 6
        Label { id: caption; font.bold: true; font.pixelSize: 12; color: AppTheme.mutedText }
        FormField {
            id: input
            objectName: entry.key
            width: entry.width
            iconColor: AppTheme.primary
            leftToRight: entry.number
            inputMethodHints: entry.number ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
            text: root.form ? (root.form.fields[entry.key] ?? "") : ""
            onTextChanged: if (root.form) root.form.setField(entry.key, text)
            action: entry.scannable ? "\uf206" : ""
            actionHint: "مسح باركود"
            onActionClicked: root.form.scanBarcode()
        }
    }
    component Section: RowLayout {
        property alias text: caption.text
        property alias icon: mark.icon
        x: 20
        width: parent ? parent.width - 40 : 0
        spacing: 8
        MaterialIcon { id: mark; size: 20; color: AppTheme.primary }
        Label { id: caption; Layout.fillWidth: true; font.bold: true; color: AppTheme.text }
    }
    component Gap: Item { width: 1; height: 12 }

    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 10
        MaterialIcon { icon: "\ue854"; size: 26; color: AppTheme.primary }
        Column {
            Layout.fillWidth: true
            Label { text: "إضافة منتج جديد يدوياً"; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
            Label {
                width: parent.width
                text: "أدخل بيانات المنتج للشراء وأضفه إلى الفاتورة مباشرة"
                font.pixelSize: 12
                color: AppTheme.mutedText
                wrapMode: Text.Wrap
            }
        }
        ToolButton {
            objectName: "closeProduct"
            text: "\ue5cd"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            ToolTip.visible: hovered
            ToolTip.text: "إغلاق"
            onClicked: root.close(undefined)
        }
    }
    Gap {}
    Flickable {
        objectName: "productFields"
        width: parent.width
        height: Math.min(fields.implicitHeight, root.height * root.maxHeightRatio - 200)
        contentHeight: fields.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: fields
            width: parent.width
            Section { text: "البيانات الأساسية للمنتج"; icon: "\ue88e" }
            Gap {}
            AutocompleteField {
                objectName: "nameChoice"
                x: 20
                width: parent.width - 40
                label: "اسم المنتج *"
                icon: "\ue8cc"
                options: root.form ? root.form.nameSuggestions : []
                text: root.form ? (root.form.fields["name"] ?? "") : ""
                onTextChanged: if (root.form) root.form.setField("name", text)
                onSelected: (option) => root.form.chooseName(option)
            }
            Gap {}
            Row {
                x: 20
                width: parent.width - 40
                spacing: 12
                AutocompleteField {
                    objectName: "category"
                    width: (parent.width - 12) / 2
                    label: "التصنيف *"
                    icon: "\ue892"
                    options: root.form ? root.form.categorySuggestions : []
                    text: root.form ? (root.form.fields["category"] ?? "") : ""
                    onTextChanged: if (root.form) root.form.setField("category", text)
                }
                AutocompleteField {
                    objectName: "unit"
                    width: (parent.width - 12) / 2
                    label: "الوحدة * (قطعة، لتر، كيلو)"
                    icon: "\ue8f1"
                    options: root.form ? root.form.unitSuggestions : []
                    text: root.form ? (root.form.fields["unit"] ?? "") : ""
                    onTextChanged: if (root.form) root.form.setField("unit", text)
                }
            }
            Gap {}
            Section { text: "أسعار الشراء والبيع للقطعة"; icon: "\ue227" }
            Gap {}
            Entry { key: "cost"; number: true; icon: "\ue8a1"; label: "سعر الشراء (التكلفة) *" }
            Gap {}
            Entry { key: "price"; number: true; icon: "\ue227"; label: "سعر بيع التجزئة *" }
            Gap {}
            Entry { key: "halfWholesale"; number: true; icon: "\ue8d1"; label: "سعر بيع نصف الجملة للقطعة (اختياري)" }
            Gap {}
            Entry { key: "wholesale"; number: true; icon: "\ue8cb"; label: "سعر بيع الجملة للقطعة (اختياري)" }
            Gap {}
            Section { text: "التعبئة والكمية والصلاحية"; icon: "\ue1a1" }
            Gap {}
            Entry { key: "cartonName"; icon: "\ue1a1"; label: "اسم الوحدة الكبرى (اختياري: كرتونة، صندوق)" }
            Gap {}
            Entry { key: "factor"; number: true; icon: "\ue3f6"; label: "معامل التحويل (عدد الوحدات بالكرتونة)" }
            Gap {}
            Entry { key: "quantity"; number: true; icon: "\ue1db"; label: "الكمية المشتراة *" }
            Gap {}
            Entry { key: "barcode"; number: true; scannable: true; icon: "\ue8b6"; label: "الباركود (اختياري)" }
            Gap {}
            ItemDelegate {
                id: expiryRow
                objectName: "expiryRow"
                readonly property string chosen: root.form ? (root.form.fields["expiry"] ?? "") : ""
                x: 20
                width: parent.width - 40
                height: 60
                background: Rectangle { radius: AppTheme.rowRadius; color: AppTheme.background; border.color: AppTheme.border }
                contentItem: RowLayout {
                    spacing: 10
                    MaterialIcon { icon: "\ue916"; size: 22; color: AppTheme.primary }
                    Column {
                        Layout.fillWidth: true
                        Label { text: "تاريخ الصلاحية (اختياري)"; font.pixelSize: 11; color: AppTheme.mutedText }
                        Label {
                            objectName: "expiryText"
                            text: expiryRow.chosen.length > 0 ? expiryRow.chosen : "لم يتم التحديد"
                            color: expiryRow.chosen.length > 0 ? AppTheme.text : AppTheme.mutedText
                        }
                    }
                    ToolButton {
                        objectName: "clearExpiry"
                        visible: expiryRow.chosen.length > 0
                        text: "\ue5cd"
                        font.family: AppTheme.iconFont
                        Material.foreground: AppTheme.error
                        onClicked: root.form.clearExpiry()
                    }
                }
                onClicked: root.form.pickExpiry()
            }
            Gap {}
        }
    }
    Gap {}
    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        Button {
            objectName: "cancelProduct"
            flat: true
            text: "إلغاء"
            onClicked: root.close(undefined)
        }
        Button {
            objectName: "saveProduct"
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            enabled: root.form !== null && !root.form.busy
            highlighted: true
            text: "إضافة منتج جديد للسلة"
            onClicked: root.form.save()
        }
    }
    Gap { height: 20 }

    Connections {
        target: root.form
        function onDone() { root.close(true) }
    }
}
