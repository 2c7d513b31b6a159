import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Cash added to the vault (IncomeForm). The fields start empty each time; the sheet closes once the income is
// written, and a second tap while it is written writes nothing.
BottomSheet {
    id: root

    required property IncomeForm form

    dismissible: !form.busy

    Connections {
        target: root.form
        function onDone() { root.close(undefined) }
    }

    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        MaterialIcon { icon: "\ue147"; size: 28; color: AppTheme.success }
        Label { Layout.fillWidth: true; text: "إضافة دخل للخزينة"; font.pixelSize: 18; font.bold: true; color: AppTheme.text }
    }
    Item { width: parent.width; height: 12 }
    ColumnLayout {
        x: 20
        width: parent.width - 40
        spacing: 10
        LabelledField {
            id: amount
            objectName: "incomeAmount"
            label: "المبلغ"
            placeholder: "0.00"
            icon: "\ue227"
            iconColor: AppTheme.success
            numeric: true
        }
        LabelledField {
            id: reason
            objectName: "incomeReason"
            label: "البند أو السبب"
            placeholder: "مثال: إيداع رأس مال"
            icon: "\ue892"
            iconColor: AppTheme.success
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label { text: "ملاحظات إضافية"; font.bold: true; font.pixelSize: 12; color: AppTheme.mutedText }
            TextArea {
                id: notes
                objectName: "incomeNotes"
                Layout.fillWidth: true
                Layout.preferredHeight: 76
                wrapMode: TextArea.Wrap
                horizontalAlignment: TextInput.AlignLeft
                color: AppTheme.text
                background: Rectangle {
                    radius: AppTheme.rowRadius
                    color: root.look.background
                    border.color: notes.activeFocus ? AppTheme.success : AppTheme.border
                }
            }
        }
        BusyButton {
            objectName: "confirmIncome"
            Layout.fillWidth: true
            Layout.topMargin: 6
            text: "تأكيد الإضافة"
            fill: AppTheme.success
            busy: root.form.busy
            onClicked: root.form.save(amount.text, reason.text, notes.text)
        }
    }
    Item { width: parent.width; height: 20 }
}
