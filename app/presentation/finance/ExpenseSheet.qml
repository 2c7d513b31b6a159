import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// An expense added or edited. Its rules are in ExpenseForm; the sheet closes once the expense is written, and its
// button is disabled while the write runs.
BottomSheet {
    id: root

    property ExpenseForm form
    readonly property color tone: form && form.editing ? AppTheme.brand : AppTheme.error

    dismissible: !(form && form.busy)

    Connections {
        target: root.form
        function onDone() { root.close(undefined) }
    }

    Flickable {
        x: 20
        width: parent.width - 40
        height: Math.min(content.implicitHeight, root.height * root.maxHeightRatio - 60)
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 12

            Label {
                objectName: "sheetTitle"
                Layout.fillWidth: true
                text: root.form && root.form.editing ? "تعديل المصروف" : "إضافة مصروف جديد"
                font.pixelSize: 18
                font.bold: true
                color: AppTheme.text
            }
            LabelledField {
                id: amount
                objectName: "expenseAmount"
                label: "المبلغ *"
                placeholder: "0.00"
                icon: "\ue227"
                iconColor: root.tone
                numeric: true
                text: root.form ? root.form.amountText : ""
            }
            AutocompleteField {
                id: category
                objectName: "expenseCategory"
                Layout.fillWidth: true
                label: "الفئة*"
                icon: "\ue53b"
                options: root.form ? root.form.categories : []
                text: root.form ? root.form.categoryText : ""
            }
            LabelledField {
                id: title
                objectName: "expenseTitle"
                label: "اسم المصروف *"
                placeholder: "مثال: فاتورة كهرباء"
                icon: "\ue892"
                iconColor: root.tone
                text: root.form ? root.form.titleText : ""
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label { text: "تاريخ المصروف"; font.bold: true; font.pixelSize: 12; color: AppTheme.mutedText }
                ItemDelegate {
                    objectName: "expenseDate"
                    Layout.fillWidth: true
                    implicitHeight: 54
                    background: Rectangle {
                        radius: AppTheme.rowRadius
                        color: root.look.background
                        border.color: AppTheme.border
                    }
                    contentItem: RowLayout {
                        spacing: 10
                        MaterialIcon { icon: "\ue916"; size: 20; color: root.tone }
                        Label {
                            objectName: "dateText"
                            Layout.fillWidth: true
                            text: root.form ? root.form.dateText : ""
                            horizontalAlignment: Text.AlignLeft
                            color: AppTheme.text
                        }
                        MaterialIcon { icon: "\ue5c5"; size: 20; color: AppTheme.mutedText }
                    }
                    onClicked: root.form.pickDate()
                }
            }
            BusyButton {
                objectName: "saveExpense"
                Layout.fillWidth: true
                Layout.topMargin: 6
                text: root.form && root.form.editing ? "حفظ التعديلات" : "حفظ المصروف"
                fill: root.tone
                busy: root.form !== null && root.form.busy
                onClicked: root.form.save(amount.text, category.text, title.text)
            }
            Item { Layout.preferredHeight: 8 }
        }
    }
    Item { width: parent.width; height: 12 }
}
