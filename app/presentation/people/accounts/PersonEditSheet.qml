import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A customer's or a supplier's name, phone and address, prefilled from the account; the save closes the sheet once
// written, and a refusal leaves it open with the message shown.
BottomSheet {
    id: root

    required property PersonEditForm form

    dismissible: !form.busy

    Connections {
        target: root.form
        function onDone() { root.close(true) }
    }

    Label { width: parent.width; leftPadding: 20; rightPadding: 20; topPadding: 4; bottomPadding: 12; text: root.form.title; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
    ColumnLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        FormField { id: name; objectName: "nameField"; Layout.fillWidth: true; placeholder: root.form.namePlaceholder; icon: "\ue7fd"; iconColor: root.form.colour; text: root.form.name }
        FormField { id: phone; objectName: "phoneField"; Layout.fillWidth: true; placeholder: "رقم الهاتف"; icon: "\ue0cd"; iconColor: root.form.colour; leftToRight: true; inputMethodHints: Qt.ImhDialableCharactersOnly; text: root.form.phone }
        FormField { id: address; objectName: "addressField"; Layout.fillWidth: true; placeholder: "العنوان"; icon: "\ue0c8"; iconColor: root.form.colour; text: root.form.address }
        BusyButton {
            objectName: "savePerson"
            Layout.fillWidth: true
            text: "حفظ التعديلات"
            fill: root.form.colour
            busy: root.form.busy
            onClicked: root.form.save(name.text, phone.text, address.text)
        }
    }
    Item { width: 1; height: 24 }
}
