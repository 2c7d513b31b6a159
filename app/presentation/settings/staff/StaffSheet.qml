import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Adds a staff account, or changes one (`staffId` set): name, invoice prefix, e-mail (read-only when changing),
// password and the eight permission switches. The checks and the save are the screen state's; the sheet closes once
// the controller has written and stays open with what was typed when it refused.
BottomSheet {
    id: root

    property var screenState
    property string staffId
    property string fullName
    property string prefix
    property string email
    property var permissions: ({})
    readonly property bool isEdit: staffId.length > 0
    // The prefix was typed by hand: the name no longer suggests one.
    property bool handTyped: false
    property var errors: ({})

    maxHeightRatio: 1

    component FieldTitle: Label {
        x: 20
        font.bold: true
        font.pixelSize: 12
        color: AppTheme.mutedText
    }
    component FieldError: Label {
        x: 24
        visible: text.length > 0
        font.pixelSize: 12
        color: AppTheme.error
    }

    // The form scrolls when the window is shorter than the sheet.
    Flickable {
        width: parent.width
        height: Math.min(form.implicitHeight, root.height * 0.9 - 40)
        contentHeight: form.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: form
            width: parent.width
            Item { width: 1; height: 12 }
            RowLayout {
                x: 20
                width: form.width - 40
                spacing: 10
                MaterialIcon { icon: root.isEdit ? "\ue3c9" : "\ue7fe"; size: 26; color: AppTheme.primary }
                Label {
                    Layout.fillWidth: true
                    text: root.isEdit ? "تعديل الموظف" : "إضافة موظف جديد"
                    font.bold: true
                    font.pixelSize: 20
                    color: AppTheme.text
                }
            }
            Item { width: 1; height: 16 }

            FieldTitle { text: "الاسم الكامل" }
            Item { width: 1; height: 6 }
            FormField {
                id: nameField
                objectName: "staffNameField"
                x: 20
                width: form.width - 40
                icon: "\ue7fd"
                text: root.fullName
                onEdited: if (!root.isEdit && !root.handTyped) prefixField.text = root.screenState.suggestedPrefix(text)
            }
            FieldError { objectName: "nameError"; text: root.errors.name || "" }
            Item { width: 1; height: 12 }

            FieldTitle { text: "بادئة الفواتير (مثال: A1 أو AH)" }
            Item { width: 1; height: 6 }
            FormField {
                id: prefixField
                objectName: "staffPrefixField"
                x: 20
                width: form.width - 40
                icon: "\ue892"
                leftToRight: true
                placeholder: "مثال: AH"
                text: root.prefix
                inputMethodHints: Qt.ImhUppercaseOnly
                input.maximumLength: 4
                onEdited: root.handTyped = true
            }
            RowLayout {
                x: 24
                width: form.width - 48
                Label {
                    Layout.fillWidth: true
                    text: "تظهر قبل رقم الفاتورة (مثال: AH-001) وتستمر مع الموظف من أي جهاز"
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    font.pixelSize: 12
                    color: AppTheme.mutedText
                }
                Label { text: prefixField.text.length + "/4"; font.pixelSize: 12; color: AppTheme.mutedText }
            }
            Item { width: 1; height: 12 }

            FieldTitle { text: "البريد الإلكتروني" }
            Item { width: 1; height: 6 }
            FormField {
                id: emailField
                objectName: "staffEmailField"
                x: 20
                width: form.width - 40
                icon: "\ue0be"
                leftToRight: true
                text: root.email
                enabled: !root.isEdit
                opacity: root.isEdit ? 0.6 : 1
                inputMethodHints: Qt.ImhEmailCharactersOnly
            }
            FieldError { objectName: "emailError"; text: root.errors.email || "" }
            Item { width: 1; height: 12 }

            FieldTitle { text: root.isEdit ? "كلمة المرور الجديدة (اختياري)" : "كلمة المرور" }
            Item { width: 1; height: 6 }
            FormField {
                id: passwordField
                objectName: "staffPasswordField"
                x: 20
                width: form.width - 40
                icon: "\ue897"
                leftToRight: true
                password: true
                obscured: true
                onToggleObscured: obscured = !obscured
            }
            FieldError { objectName: "passwordError"; text: root.errors.password || "" }
            Item { width: 1; height: 16 }

            FieldTitle { text: "صلاحيات الوصول:" }
            Item { width: 1; height: 6 }
            Rectangle {
                x: 20
                width: form.width - 40
                height: switches.implicitHeight + 8
                radius: AppTheme.rowRadius
                color: "transparent"
                border.color: AppTheme.border
                Column {
                    id: switches
                    y: 4
                    width: parent.width
                    Repeater {
                        model: root.screenState ? root.screenState.permissionSwitches : []
                        delegate: RowLayout {
                            id: permissionRow
                            required property var modelData
                            x: 12
                            width: switches.width - 24
                            height: 44
                            Label {
                                Layout.fillWidth: true
                                text: permissionRow.modelData.label
                                font.pixelSize: 14
                                color: AppTheme.text
                            }
                            Switch {
                                objectName: "permission_" + permissionRow.modelData.key
                                checked: root.permissions[permissionRow.modelData.key] === true
                                onToggled: {
                                    const changed = Object.assign({}, root.permissions)
                                    changed[permissionRow.modelData.key] = checked
                                    root.permissions = changed
                                }
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 16 }
            BusyButton {
                objectName: "saveStaff"
                x: 20
                width: form.width - 40
                height: 52
                busy: !!root.screenState && root.screenState.isLoading
                enabled: !busy
                text: root.isEdit ? "حفظ التعديلات" : "إضافة الموظف"
                onClicked: root.errors = root.isEdit
                           ? root.screenState.update(root, root.staffId, nameField.text, prefixField.text,
                                                     passwordField.text, root.permissions)
                           : root.screenState.add(root, nameField.text, prefixField.text, emailField.text,
                                                  passwordField.text, root.permissions)
            }
            Item { width: 1; height: 20 }
        }
    }
}
