import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The store profile: the logo, the shop's texts, its legal numbers behind their switches and, for the owner, the
// account's identifier and password change. Staff read it all and change nothing.
Page {
    id: root

    signal closeRequested()

    CompanySettingsState { id: profile }

    background: Rectangle { color: AppTheme.background }

    // A labelled entry of the store's form.
    component Entry: ColumnLayout {
        id: entry
        property string label
        property string icon
        property alias text: field.text
        property bool editable: true
        property bool leftToRight: false
        property alias field: field
        signal edited(string text)
        Layout.fillWidth: true
        spacing: 4
        Label { text: entry.label; font.bold: true; font.pixelSize: 12; color: AppTheme.mutedText }
        FormField {
            id: field
            objectName: "field"
            Layout.fillWidth: true
            icon: entry.icon
            iconColor: AppTheme.primary
            leftToRight: entry.leftToRight
            input.readOnly: !entry.editable
            onEdited: entry.edited(field.text)
        }
    }

    component Section: Rectangle {
        id: section
        property string title
        default property alias rows: body.data
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + 36
        radius: AppTheme.cardRadius
        color: AppTheme.card
        border.color: AppTheme.border
        ColumnLayout {
            id: body
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 12
            Label { text: section.title; font.bold: true; font.pixelSize: 16; color: AppTheme.primary }
        }
    }

    component SwitchRow: RowLayout {
        id: row
        property string label
        property string icon
        property bool isOn
        property bool editable: true
        signal switched(bool value)
        Layout.fillWidth: true
        spacing: 10
        MaterialIcon { icon: row.icon; size: 22; color: AppTheme.primary }
        Label { Layout.fillWidth: true; text: row.label; font.pixelSize: 15; color: AppTheme.text }
        Switch {
            objectName: "switch"
            enabled: row.editable
            checked: row.isOn
            onToggled: {
                const value = checked
                checked = Qt.binding(() => row.isOn)
                row.switched(value)
            }
        }
    }

    header: ToolBar {
        Material.elevation: 0
        Material.background: AppTheme.panel
        ToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue5c8"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            onClicked: root.closeRequested()
        }
        Label {
            anchors.centerIn: parent
            text: "الملف الشخصي والمتجر"
            font.bold: true
            font.pixelSize: 18
            color: AppTheme.text
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: content
            y: 20
            width: Math.min(root.width - 32, 800)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16

            Rectangle {
                objectName: "logoBox"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 120
                implicitHeight: 120
                radius: AppTheme.panelRadius
                color: AppTheme.sunken
                border.color: AppTheme.border
                clip: true
                Image {
                    objectName: "logoImage"
                    anchors.fill: parent
                    anchors.margins: 4
                    visible: profile.logoSource.toString().length > 0
                    source: profile.logoSource
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                }
                Column {
                    anchors.centerIn: parent
                    visible: profile.logoSource.toString().length === 0
                    spacing: 6
                    MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue439"; size: 36; color: AppTheme.mutedText }
                    Label { text: "شعار الشركة"; font.pixelSize: 13; color: AppTheme.mutedText }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: profile.canEdit
                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: profile.pickLogo()
                }
            }

            Section {
                title: "البيانات الأساسية"
                Entry {
                    objectName: "shopNameField"
                    editable: profile.canEdit
                    label: "اسم الشركة"
                    icon: "\ue8d1"
                    text: profile.shopName
                    onEdited: value => profile.shopName = value
                }
                Entry {
                    objectName: "addressField"
                    editable: profile.canEdit
                    label: "العنوان الكامل"
                    icon: "\ue0c8"
                    text: profile.address
                    onEdited: value => profile.address = value
                }
                Entry {
                    objectName: "phoneField"
                    editable: profile.canEdit
                    label: "رقم هاتف التواصل"
                    icon: "\ue0cd"
                    leftToRight: true
                    text: profile.phoneText
                    field.inputMethodHints: Qt.ImhDialableCharactersOnly
                    onEdited: value => profile.phoneText = value
                }
                Label {
                    objectName: "phoneWarning"
                    visible: profile.phoneWarning.length > 0
                    text: profile.phoneWarning
                    font.pixelSize: 12
                    color: AppTheme.error
                }
            }

            Section {
                title: "البيانات القانونية والضريبية"
                SwitchRow {
                    objectName: "taxSwitch"
                    editable: profile.canEdit
                    label: "تفعيل الرقم الضريبي"
                    icon: "\ue8b0"
                    isOn: profile.taxEnabled
                    onSwitched: value => profile.taxEnabled = value
                }
                Entry {
                    objectName: "taxField"
                    editable: profile.canEdit
                    visible: profile.taxEnabled
                    label: "الرقم الضريبي"
                    icon: "\ue8b0"
                    leftToRight: true
                    text: profile.taxNumber
                    onEdited: value => profile.taxNumber = value
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.border }
                SwitchRow {
                    objectName: "crSwitch"
                    editable: profile.canEdit
                    label: "تفعيل السجل التجاري"
                    icon: "\ue873"
                    isOn: profile.crEnabled
                    onSwitched: value => profile.crEnabled = value
                }
                Entry {
                    objectName: "crField"
                    editable: profile.canEdit
                    visible: profile.crEnabled
                    label: "رقم السجل التجاري"
                    icon: "\ue873"
                    leftToRight: true
                    text: profile.crNumber
                    onEdited: value => profile.crNumber = value
                }
            }

            Section {
                objectName: "accountSection"
                visible: profile.canEdit
                title: "إعدادات الحساب والأمان"
                Entry {
                    label: profile.registeredWithWhatsApp ? "رقم الهاتف المسجل به (واتساب)" : "البريد الإلكتروني (غير قابل للتغيير)"
                    icon: profile.registeredWithWhatsApp ? "\ue0b0" : "\ue0e6"
                    editable: false
                    leftToRight: true
                    text: profile.accountIdentifier
                }
                Label { text: "تغيير كلمة المرور"; font.bold: true; font.pixelSize: 15; color: AppTheme.text }
                Entry {
                    objectName: "currentPasswordField"
                    visible: profile.asksCurrentPassword
                    label: "كلمة المرور الحالية"
                    icon: "\ue897"
                    leftToRight: true
                    text: profile.currentPassword
                    field.password: true
                    field.obscured: !profile.showPassword
                    field.onToggleObscured: profile.showPassword = !profile.showPassword
                    onEdited: value => profile.currentPassword = value
                }
                Entry {
                    objectName: "newPasswordField"
                    label: "كلمة المرور الجديدة"
                    icon: "\ue897"
                    leftToRight: true
                    text: profile.newPassword
                    field.password: true
                    field.obscured: !profile.showPassword
                    field.onToggleObscured: profile.showPassword = !profile.showPassword
                    onEdited: value => profile.newPassword = value
                }
                Entry {
                    objectName: "confirmPasswordField"
                    label: "تأكيد كلمة المرور"
                    icon: "\ue897"
                    leftToRight: true
                    text: profile.confirmPassword
                    field.password: true
                    field.obscured: !profile.showPassword
                    onEdited: value => profile.confirmPassword = value
                }
                BusyButton {
                    objectName: "passwordButton"
                    Layout.fillWidth: true
                    text: "تحديث كلمة السر"
                    busy: profile.isUpdatingPassword
                    onClicked: profile.updatePassword()
                }
            }

            BusyButton {
                objectName: "saveButton"
                visible: profile.canEdit
                Layout.fillWidth: true
                text: "حفظ كافة البيانات"
                busy: profile.isSaving
                onClicked: profile.save()
            }
        }
    }
}
