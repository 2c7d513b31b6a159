import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The supplier's name, phone and address, prefilled from the account; the save closes the sheet once written and
// refuses an empty name or phone with a message.
BottomSheet {
    id: root

    property SupplierAccountState account

    Label { x: 20; topPadding: 4; bottomPadding: 12; text: "تعديل بيانات المورد"; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
    ColumnLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        FormField { id: name; objectName: "nameField"; Layout.fillWidth: true; placeholder: "اسم المورد"; icon: "\ue7fd"; iconColor: "#0EA5E9"; text: root.account ? root.account.name : "" }
        FormField { id: phone; objectName: "phoneField"; Layout.fillWidth: true; placeholder: "رقم الهاتف"; icon: "\ue0cd"; iconColor: "#0EA5E9"; leftToRight: true; inputMethodHints: Qt.ImhDialableCharactersOnly; text: root.account ? root.account.phone : "" }
        FormField { id: address; objectName: "addressField"; Layout.fillWidth: true; placeholder: "العنوان"; icon: "\ue0c8"; iconColor: "#0EA5E9"; text: root.account ? root.account.address : "" }
        BusyButton {
            objectName: "saveSupplier"
            Layout.fillWidth: true
            text: "حفظ التعديلات"
            fill: "#0EA5E9"
            busy: root.account !== null && root.account.isWriting
            onClicked: root.account.saveSupplier(name.text, phone.text, address.text)
        }
    }
    Item { width: 1; height: 24 }
}
