import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A customer made at the counter: stored, selected for the cart, and the sheet closed. Its rules are in
// PersonEntryForm; the fields live only while the sheet is open.
BottomSheet {
    id: root

    property PersonEntryForm form

    Connections {
        target: root.form
        function onDone() { root.close(undefined) }
    }

    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        MaterialIcon { icon: "\ue7fe"; size: 28; color: AppTheme.success }
        Label { Layout.fillWidth: true; text: "إضافة عميل جديد"; font.pixelSize: 18; font.bold: true; color: AppTheme.text }
    }
    Item { width: parent.width; height: 12 }
    ColumnLayout {
        x: 20
        width: parent.width - 40
        spacing: 10
        LabelledField {
            id: name
            objectName: "customerName"
            label: "اسم العميل *"
            placeholder: "أدخل اسم العميل هنا"
            icon: "\ue7fd"
            iconColor: AppTheme.success
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            ColumnLayout {
                spacing: 4
                Label { text: "الرمز"; font.bold: true; font.pixelSize: 12; color: AppTheme.mutedText }
                ComboBox {
                    objectName: "country"
                    Layout.preferredWidth: 120
                    Layout.preferredHeight: 54
                    model: root.form ? root.form.countries : []
                    currentIndex: root.form ? root.form.countryIndex : 0
                    onActivated: index => root.form.countryIndex = index
                }
            }
            LabelledField {
                id: phone
                objectName: "customerPhone"
                label: "رقم الهاتف"
                placeholder: "000 000 000"
                icon: "\ue0cd"
                iconColor: AppTheme.success
                numeric: true
            }
        }
        LabelledField {
            id: address
            objectName: "customerAddress"
            label: "العنوان (اختياري)"
            placeholder: "المدينة، الشارع..."
            icon: "\ue55f"
            iconColor: AppTheme.success
        }
        LabelledField {
            id: balance
            objectName: "openingBalance"
            label: "الرصيد الافتتاحي (عليه)"
            placeholder: "0.00"
            icon: "\ue850"
            iconColor: AppTheme.success
            numeric: true
        }
        Label {
            objectName: "customerMessage"
            visible: root.form !== null && root.form.message.length > 0
            Layout.fillWidth: true
            text: root.form ? root.form.message : ""
            wrapMode: Text.Wrap
            color: AppTheme.error
        }
        Button {
            objectName: "saveCustomer"
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            enabled: root.form !== null && !root.form.busy
            highlighted: true
            Material.background: AppTheme.success
            text: "حفظ البيانات"
            font.bold: true
            onClicked: root.form.submit(name.text, phone.text, address.text, balance.text)
        }
    }
    Item { width: parent.width; height: 20 }
}
