import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A payment to the supplier or an earned discount (LedgerEntryForm): the amount, the notes and, for a payment, its
// date. It closes once the row is written; its button waits meanwhile.
AppDialog {
    id: root

    required property LedgerEntryForm form
    readonly property bool isPayment: form.kind === "payment"
    readonly property color tone: isPayment ? AppTheme.orange : AppTheme.pink

    preferredWidth: 440

    Connections {
        target: root.form
        function onDone() { root.close(true) }
    }

    Item {
        width: parent.width
        height: content.implicitHeight + 48

        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14

            RowLayout {
                spacing: 10
                Rectangle {
                    width: 44; height: 44; radius: 22
                    color: Qt.alpha(root.tone, 0.15)
                    MaterialIcon { anchors.centerIn: parent; icon: root.isPayment ? "\ue227" : "\ue54e"; color: root.tone }
                }
                Label {
                    objectName: "entryTitle"
                    text: root.isPayment ? "تسديد دفعة مورد" : "إضافة خصم رصيد (تسوية)"
                    font.bold: true
                    font.pixelSize: 18
                }
            }
            Label {
                visible: !root.isPayment
                Layout.fillWidth: true
                text: "هذا الخصم سيقلل مديونية المورد دون التأثير على الخزينة النقدية (خصم مكتسب غير نقدي)."
                wrapMode: Text.Wrap
                color: AppTheme.mutedText
            }
            FormField {
                id: amount
                objectName: "amount"
                Layout.fillWidth: true
                placeholder: root.isPayment ? "المبلغ" : "قيمة الخصم"
                icon: "\ue263"
                leftToRight: true
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                Component.onCompleted: input.forceActiveFocus()
            }
            FormField {
                id: notes
                objectName: "notes"
                Layout.fillWidth: true
                placeholder: root.isPayment ? "ملاحظات (اختياري)" : "الملاحظات (اختياري)"
                icon: "\ue26c"
            }
            ItemDelegate {
                objectName: "entryDate"
                visible: root.form.asksDate
                Layout.fillWidth: true
                contentItem: RowLayout {
                    spacing: 10
                    MaterialIcon { icon: "\ue935"; color: root.tone }
                    Label { objectName: "dateText"; Layout.fillWidth: true; horizontalAlignment: Text.AlignLeft; text: root.form.dateText; color: AppTheme.text }
                }
                onClicked: root.form.pickDate()
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "cancelEntry"
                    text: "إلغاء"
                    flat: true
                    onClicked: root.close(undefined)
                }
                Button {
                    objectName: "confirmEntry"
                    text: root.isPayment ? "تسديد" : "تأكيد الخصم"
                    font.bold: true
                    highlighted: true
                    enabled: !root.form.busy
                    Material.accent: root.tone
                    onClicked: root.form.confirm(amount.text, notes.text)
                }
            }
        }
    }
}
