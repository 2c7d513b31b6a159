import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The customer's name, phone and address, prefilled from the account; the save closes the sheet once written.
BottomSheet {
    id: root

    property var account: null

    Item { width: 1; height: 12 }
    Rectangle { anchors.horizontalCenter: parent.horizontalCenter; width: 40; height: 4; radius: 2; color: AppTheme.border }
    Label { x: 20; topPadding: 12; bottomPadding: 12; text: "تعديل بيانات العميل"; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
    ColumnLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        FormField { id: name; objectName: "nameField"; Layout.fillWidth: true; placeholder: "الاسم الكامل"; icon: "\ue7fd"; iconColor: "#10B981"; text: root.account ? root.account.name : "" }
        FormField { id: phone; objectName: "phoneField"; Layout.fillWidth: true; placeholder: "رقم الهاتف"; icon: "\ue0cd"; iconColor: "#10B981"; leftToRight: true; inputMethodHints: Qt.ImhDialableCharactersOnly; text: root.account ? root.account.phone : "" }
        FormField { id: address; objectName: "addressField"; Layout.fillWidth: true; placeholder: "العنوان"; icon: "\ue0c8"; iconColor: "#10B981"; text: root.account ? root.account.address : "" }
        BusyButton {
            objectName: "saveCustomer"
            Layout.fillWidth: true
            text: "حفظ التعديلات"
            fill: "#10B981"
            busy: root.account !== null && root.account.isWriting
            onClicked: root.account.saveCustomer(name.text, phone.text, address.text)
        }
    }
    Item { width: 1; height: 24 }
}
