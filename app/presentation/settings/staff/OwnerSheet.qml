import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The owner's own display name and invoice prefix. The check and the save are the staff screen state's; the sheet
// closes once the owner's row was written.
BottomSheet {
    id: root

    property var screenState
    property string fullName
    property string prefix
    property var errors: ({})

    Item { width: 1; height: 8 }
    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 10
        MaterialIcon { icon: "\ue3c9"; size: 26; color: AppTheme.caution }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                text: "تعديل بيانات المالك"
                font.bold: true
                font.pixelSize: 20
                color: AppTheme.text
            }
            Label {
                Layout.fillWidth: true
                text: "قم بتحديث الاسم المعروض وبادئة فواتير المالك الرئيسي"
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: AppTheme.mutedText
            }
        }
        ToolButton {
            objectName: "closeOwnerSheet"
            text: "\ue5cd"
            font.family: AppTheme.iconFont
            font.pixelSize: 20
            Material.foreground: AppTheme.mutedText
            onClicked: root.close(undefined)
        }
    }
    Item { width: 1; height: 16 }
    Label {
        x: 20
        text: "الاسم الكامل للمالك"
        font.bold: true
        font.pixelSize: 12
        color: AppTheme.mutedText
    }
    Item { width: 1; height: 6 }
    FormField {
        id: nameField
        objectName: "ownerNameField"
        x: 20
        width: parent.width - 40
        icon: "\ue7fd"
        text: root.fullName
    }
    Label {
        objectName: "ownerNameError"
        x: 24
        visible: text.length > 0
        text: root.errors.name || ""
        font.pixelSize: 12
        color: AppTheme.error
    }
    Item { width: 1; height: 12 }
    Label {
        x: 20
        text: "بادئة فواتير المالك (اختياري)"
        font.bold: true
        font.pixelSize: 12
        color: AppTheme.mutedText
    }
    Item { width: 1; height: 6 }
    FormField {
        id: prefixField
        objectName: "ownerPrefixField"
        x: 20
        width: parent.width - 40
        icon: "\ue892"
        leftToRight: true
        placeholder: "مثال: M أو OWN"
        text: root.prefix
        inputMethodHints: Qt.ImhUppercaseOnly
        input.maximumLength: 4
    }
    RowLayout {
        x: 24
        width: parent.width - 48
        Label {
            Layout.fillWidth: true
            text: "تظهر قبل رقم الفاتورة (مثال: OWN-1) وتستمر مع المالك من أي جهاز"
            wrapMode: Text.Wrap
            maximumLineCount: 2
            font.pixelSize: 12
            color: AppTheme.mutedText
        }
        Label { text: prefixField.text.length + "/4"; font.pixelSize: 12; color: AppTheme.mutedText }
    }
    Item { width: 1; height: 16 }
    BusyButton {
        objectName: "saveOwner"
        x: 20
        width: parent.width - 40
        height: 52
        fill: AppTheme.caution
        text: "حفظ التعديلات"
        onClicked: root.errors = root.screenState.saveOwner(root, nameField.text, prefixField.text)
    }
    Item { width: 1; height: 24 }
}
