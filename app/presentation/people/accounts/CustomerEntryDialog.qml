import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A payment received, a settlement discount or a debt increase of a customer account. It closes itself once the
// write succeeded; its confirm shows busy while the write runs.
AppDialog {
    id: root

    property var account: null
    property string kind: "payment"
    readonly property color tone: kind === "discount" ? AppTheme.pink : kind === "debt" ? AppTheme.orange : AppTheme.success

    dismissible: !form.busy

    LedgerEntryForm { id: form; account: root.account; kind: root.kind }
    Connections {
        target: form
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
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: AppTheme.panelRadius
                    color: Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.15)
                    MaterialIcon {
                        anchors.centerIn: parent
                        icon: root.kind === "discount" ? "\ue892" : root.kind === "debt" ? "\ue5d8" : "\ue227"
                        size: 22
                        color: root.tone
                    }
                }
                Label {
                    objectName: "dialogTitle"
                    Layout.fillWidth: true
                    text: root.kind === "discount" ? "إضافة خصم رصيد (تسوية)"
                          : root.kind === "debt" ? "زيادة مديونية للعميل" : "تسجيل دفعة مقبوضة"
                    font.bold: true
                    font.pixelSize: 18
                    color: AppTheme.text
                }
            }
            Label {
                Layout.fillWidth: true
                visible: root.kind === "discount"
                text: "هذا الخصم سيقلل مديونية العميل دون التأثير على الخزينة النقدية (خصم غير نقدي)."
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: AppTheme.mutedText
            }
            FormField {
                id: amount
                objectName: "amountField"
                Layout.fillWidth: true
                placeholder: root.kind === "discount" ? "قيمة الخصم" : "المبلغ"
                icon: "\ue227"
                iconColor: root.tone
                leftToRight: true
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }
            FormField {
                id: notes
                objectName: "notesField"
                Layout.fillWidth: true
                placeholder: root.kind === "discount" ? "الملاحظات (اختياري)"
                             : root.kind === "debt" ? "سبب الزيادة" : "ملاحظات (اختياري)"
                icon: "\ue873"
            }
            ItemDelegate {
                objectName: "dateRow"
                Layout.fillWidth: true
                visible: root.kind !== "discount"
                onClicked: form.pickDate()
                contentItem: RowLayout {
                    spacing: 10
                    MaterialIcon { icon: "\ue916"; size: 20; color: root.tone }
                    Label { objectName: "dateText"; text: form.dateText; color: AppTheme.text; LayoutMirroring.enabled: false }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Button {
                    objectName: "cancelButton"
                    Layout.fillWidth: true
                    text: "إلغاء"
                    flat: true
                    enabled: !form.busy
                    onClicked: root.close(undefined)
                }
                BusyButton {
                    objectName: "confirmButton"
                    Layout.fillWidth: true
                    text: root.kind === "discount" ? "تأكيد الخصم" : root.kind === "debt" ? "تأكيد الزيادة" : "تأكيد القبض"
                    fill: root.tone
                    busy: form.busy
                    onClicked: form.confirm(amount.text, notes.text)
                }
            }
        }
    }
}
