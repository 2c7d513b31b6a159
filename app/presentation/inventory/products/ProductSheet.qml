import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The add and the edit sheet of a product. Every field writes its text into the form, which reads the numbers,
// checks the barcode and saves; a refusal keeps the sheet open with its reason.
BottomSheet {
    id: root

    property ProductForm form
    property bool cartonShown: false
    readonly property bool isEdit: form !== null && form.isEdit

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
            iconColor: AppTheme.brand
            leftToRight: entry.number
            inputMethodHints: entry.number ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
            text: root.form ? (root.form.fields[entry.key] ?? "") : ""
            onTextChanged: if (root.form) root.form.setField(entry.key, text)
            action: entry.scannable ? "\uf206" : ""
            actionHint: "مسح باركود"
            onActionClicked: root.form.scanBarcode()
        }
    }
    component Gap: Item { width: 1; height: 12 }

    Gap {}
    RowLayout {
        x: 20
        width: parent.width - 40
        Label {
            Layout.fillWidth: true
            text: root.isEdit ? "تعديل بيانات المنتج" : "إضافة منتج أو زيادة مخزون"
            font.bold: true
            font.pixelSize: 18
            color: AppTheme.text
        }
        ToolButton {
            objectName: "closeSheet"
            text: "\ue5cd"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            onClicked: root.close(undefined)
        }
    }
    Gap {}
    // The fields scroll between the fixed heading and the button.
    Flickable {
        objectName: "productFields"
        width: parent.width
        height: Math.min(fields.implicitHeight, root.height * root.maxHeightRatio - 190)
        contentHeight: fields.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: fields
            width: parent.width
            Entry {
                visible: root.isEdit
                key: "name"
                label: "اسم المنتج *"
                icon: "\ue8cc"
            }
            AutocompleteField {
                objectName: "nameChoice"
                visible: !root.isEdit
                x: 20
                width: parent.width - 40
                label: "اسم المنتج *"
                icon: "\ue8cc"
                options: root.form ? root.form.nameSuggestions : []
                text: root.form && !root.isEdit ? (root.form.fields["name"] ?? "") : ""
                onTextChanged: if (root.form && !root.isEdit) root.form.setField("name", text)
                onSelected: (option) => root.form.chooseName(option)
            }
            Gap {}
            AutocompleteField {
                objectName: "category"
                x: 20
                width: parent.width - 40
                label: "التصنيف *"
                icon: "\ue892"
                options: root.form ? root.form.categorySuggestions : []
                text: root.form ? (root.form.fields["category"] ?? "") : ""
                onTextChanged: if (root.form) root.form.setField("category", text)
            }
            Gap {}
            AutocompleteField {
                objectName: "unit"
                x: 20
                width: parent.width - 40
                label: "الوحدة * (قطعة، لتر، كيلو، علبة)"
                icon: "\ue8f1"
                options: root.form ? root.form.unitSuggestions : []
                text: root.form ? (root.form.fields["unit"] ?? "") : ""
                onTextChanged: if (root.form) root.form.setField("unit", text)
            }
            Gap {}
            Entry { key: "cost"; number: true; icon: "\ue8a1"; label: root.isEdit ? "سعر الشراء للوحدة * " : "سعر الشراء للوحدة (التكلفة) *" }
            Gap {}
            Entry { key: "price"; number: true; icon: "\ue227"; label: "سعر بيع التجزئة للوحدة *" }
            Gap {}
            Entry { key: "halfWholesale"; number: true; icon: "\ue8d1"; label: "سعر بيع نصف الجملة للوحدة (اختياري)" }
            Gap {}
            Entry { key: "wholesale"; number: true; icon: "\ue8cb"; label: "سعر بيع الجملة للوحدة (اختياري)" }
            Gap {}
            ItemDelegate {
                objectName: "cartonToggle"
                x: 20
                width: parent.width - 40
                contentItem: RowLayout {
                    spacing: 10
                    MaterialIcon { icon: "\ue1a1"; size: 22; color: AppTheme.brand }
                    Label {
                        Layout.fillWidth: true
                        text: "تعبئة الكرتونة / الوحدة الكبرى (اختياري)"
                        font.bold: true
                        color: AppTheme.text
                    }
                    MaterialIcon { icon: root.cartonShown ? "\ue5ce" : "\ue5cf"; size: 22; color: AppTheme.mutedText }
                }
                onClicked: root.cartonShown = !root.cartonShown
            }
            Entry {
                visible: root.cartonShown
                key: "cartonName"
                icon: "\ue1a1"
                label: "اسم الوحدة الكبرى (اختياري: كرتونة، صندوق)"
            }
            Gap { visible: root.cartonShown }
            Entry {
                visible: root.cartonShown
                key: "factor"
                number: true
                icon: "\ue3f6"
                label: root.isEdit ? "معامل التحويل (عدد الوحدات بالوحدة الكبرى)" : "معامل التحويل (عدد الوحدات في الوحدة الكبرى)"
            }
            Gap {}
            Entry { key: "quantity"; number: true; icon: "\ue1db"; label: root.isEdit ? "الكمية الحالية *" : "الكمية المضافة *" }
            Gap {}
            Entry { key: "barcode"; number: true; scannable: true; icon: "\ue8b6"; label: "باركود (اختياري)" }
            Gap {}
            Label {
                x: 20
                text: "تاريخ الصلاحية (اختياري)"
                font.bold: true
                font.pixelSize: 12
                color: AppTheme.mutedText
                bottomPadding: 6
            }
            ItemDelegate {
                id: expiryRow
                objectName: "expiryRow"
                readonly property string chosen: root.form ? (root.form.fields["expiry"] ?? "") : ""
                x: 20
                width: parent.width - 40
                height: 56
                background: Rectangle { radius: AppTheme.rowRadius; color: AppTheme.background; border.color: AppTheme.border }
                contentItem: RowLayout {
                    spacing: 10
                    MaterialIcon { icon: "\ue916"; size: 22; color: AppTheme.brand }
                    Label {
                        objectName: "expiryText"
                        Layout.fillWidth: true
                        text: expiryRow.chosen.length > 0 ? expiryRow.chosen : "لم يتم التحديد"
                        color: expiryRow.chosen.length > 0 ? AppTheme.text : AppTheme.mutedText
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
            Label {
                objectName: "changeNotice"
                x: 20
                width: parent.width - 40
                visible: text.length > 0
                text: root.form ? root.form.changeNotice : ""
                wrapMode: Text.Wrap
                color: AppTheme.warning
                topPadding: 8
            }
            Label {
                objectName: "formMessage"
                x: 20
                width: parent.width - 40
                visible: text.length > 0
                text: root.form ? root.form.message : ""
                wrapMode: Text.Wrap
                color: AppTheme.error
                topPadding: 8
            }
        }
    }
    Gap {}
    Button {
        objectName: "saveProduct"
        x: 20
        width: parent.width - 40
        height: 55
        enabled: root.form !== null && !root.form.busy
        highlighted: true
        Material.background: AppTheme.primary
        text: root.isEdit ? "تحديث البيانات" : "حفظ البيانات"
        onClicked: root.form.save()
    }
    Gap { height: 20 }

    Connections {
        target: root.form
        function onDone() { root.close(true) }
    }
}
