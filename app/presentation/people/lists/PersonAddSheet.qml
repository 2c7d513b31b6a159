import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A new customer or supplier from its list: stored, then the sheet closes. Its rules are in PersonEntryForm; the
// fields live only while the sheet is open, and the sheet scrolls when the window is short.
BottomSheet {
    id: root

    property PersonEntryForm form
    readonly property color accent: form && !form.isCustomer ? AppTheme.sky : AppTheme.success

    Connections {
        target: root.form
        function onDone() { root.close(undefined) }
    }

    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        MaterialIcon { icon: root.form && !root.form.isCustomer ? "\ue558" : "\ue7fe"; size: 28; color: root.accent }
        Label { objectName: "addHeading"; Layout.fillWidth: true; text: root.form ? root.form.heading : ""; font.pixelSize: 18; font.bold: true; color: AppTheme.text }
    }
    Item { width: parent.width; height: 12 }
    Flickable {
        id: scroller
        width: parent.width
        height: Math.min(fields.implicitHeight + 20, root.height * root.maxHeightRatio - 100)
        contentHeight: fields.implicitHeight + 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: fields
            x: 20
            width: scroller.width - 40
            spacing: 10
            LabelledField {
                id: name
                objectName: "personName"
                label: root.form ? root.form.nameLabel : ""
                placeholder: root.form ? root.form.nameHint : ""
                icon: "\ue7fd"
                iconColor: root.accent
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
                    objectName: "personPhone"
                    label: "رقم الهاتف"
                    placeholder: "000 000 000"
                    icon: "\ue0cd"
                    iconColor: root.accent
                    numeric: true
                }
            }
            LabelledField {
                id: address
                objectName: "personAddress"
                label: root.form ? root.form.addressLabel : ""
                placeholder: "المدينة، الشارع..."
                icon: "\ue55f"
                iconColor: root.accent
            }
            LabelledField {
                id: balance
                objectName: "openingBalance"
                label: root.form ? root.form.openingLabel : ""
                placeholder: root.form ? root.form.openingHint : ""
                icon: "\ue850"
                iconColor: root.accent
                numeric: true
            }
            Label {
                objectName: "personMessage"
                visible: root.form !== null && root.form.message.length > 0
                Layout.fillWidth: true
                text: root.form ? root.form.message : ""
                wrapMode: Text.Wrap
                color: AppTheme.error
            }
            Button {
                objectName: "savePerson"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                enabled: root.form !== null && !root.form.busy
                highlighted: true
                Material.background: root.accent
                text: "حفظ البيانات"
                font.bold: true
                onClicked: root.form.submit(name.text, phone.text, address.text, balance.text)
            }
        }
    }
}
