import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Adds a category of the type the screen's tab fixed, or renames one (the notice says its records follow the new
// name) (CategoryForm). The sheet closes once the category controller has written, and a second tap while it
// writes writes nothing.
BottomSheet {
    id: root

    required property CategoryForm form
    readonly property bool isEdit: form.isEdit

    dismissible: !form.busy

    Connections {
        target: root.form
        function onDone() { root.close(undefined) }
    }

    Item { width: 1; height: 12 }
    Label {
        x: 20
        width: parent.width - 40
        text: root.isEdit ? "تعديل التصنيف" : "إضافة تصنيف جديد"
        font.bold: true
        font.pixelSize: 22
        color: AppTheme.text
    }
    Item { width: 1; height: 16 }
    Label {
        x: 20
        text: root.isEdit ? "اسم التصنيف الجديد" : "اسم التصنيف"
        font.bold: true
        font.pixelSize: 12
        color: AppTheme.mutedText
    }
    Item { width: 1; height: 6 }
    FormField {
        id: name
        objectName: "categoryNameField"
        x: 20
        width: parent.width - 40
        icon: "\ue892"
        iconColor: AppTheme.brand
        placeholder: root.isEdit ? "" : "مثال: ملابس، إلكترونيات، إيجار..."
        text: root.form.currentName
        Component.onCompleted: input.forceActiveFocus()
        onAccepted: save.clicked()
    }
    Item { width: 1; height: 12; visible: root.isEdit }
    Rectangle {
        objectName: "renameNotice"
        visible: root.isEdit
        x: 20
        width: parent.width - 40
        height: notice.implicitHeight + 20
        radius: AppTheme.controlRadius
        color: Qt.alpha(AppTheme.warning, 0.12)
        RowLayout {
            id: notice
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8
            MaterialIcon { icon: "\ue88e"; size: 20; color: AppTheme.warning }
            Label {
                Layout.fillWidth: true
                text: "تنبيه: سيتم تحديث هذا التصنيف في كافة السجلات الحالية."
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: AppTheme.caution
            }
        }
    }
    Item { width: 1; height: 16 }
    BusyButton {
        id: save
        objectName: "saveCategory"
        x: 20
        width: parent.width - 40
        height: 55
        text: root.isEdit ? "حفظ التعديلات" : "\u2713  إضافة التصنيف الآن"
        busy: root.form.busy
        onClicked: root.form.save(name.text)
    }
    Item { width: 1; height: 20 }
}
