import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The quantity or the price of one cart line. The typed text is read when the button is pressed; a refusal keeps
// the sheet open with its reason.
BottomSheet {
    id: root

    property LineEdit edit
    readonly property bool isPrice: edit !== null && edit.isPrice

    function confirm() {
        if (root.edit && root.edit.confirm(field.text))
            root.close(undefined)
    }

    Item { width: parent.width; height: 8 }
    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        MaterialIcon { icon: root.isPrice ? "\ue54e" : "\ue3c9"; size: 28; color: root.isPrice ? AppTheme.info : AppTheme.primary }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                text: root.isPrice ? "تعديل سعر البيع" : "تعديل الكمية"
                font.bold: true
                font.pixelSize: 17
                color: AppTheme.text
            }
            Label {
                Layout.fillWidth: true
                text: root.edit ? root.edit.productName : ""
                elide: Text.ElideRight
                color: AppTheme.mutedText
            }
        }
    }
    Item { width: parent.width; height: 12 }
    RowLayout {
        objectName: "availableStock"
        visible: root.edit !== null && root.edit.stockText.length > 0
        x: 20
        width: parent.width - 40
        MaterialIcon { icon: "\ue1a1"; size: 20; color: AppTheme.mutedText }
        Label { text: "الكمية المتوفرة في المخزن:"; color: AppTheme.mutedText }
        Label { text: root.edit ? root.edit.stockText : ""; font.bold: true; color: AppTheme.text }
        Item { Layout.fillWidth: true }
    }
    Item { width: parent.width; height: 8 }
    Label {
        x: 20
        text: root.isPrice ? "سعر البيع الجديد" : "الكمية المطلوبة"
        font.bold: true
        font.pixelSize: 12
        color: AppTheme.mutedText
    }
    FormField {
        id: field
        objectName: "lineField"
        x: 20
        width: parent.width - 40
        leftToRight: true
        icon: root.isPrice ? "\ue227" : "\ue3c9"
        iconColor: AppTheme.brand
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        text: root.edit ? root.edit.initialText : ""
        onAccepted: root.confirm()
        Component.onCompleted: field.input.forceActiveFocus()
    }
    Label {
        objectName: "lineMessage"
        x: 20
        width: parent.width - 40
        visible: text.length > 0
        text: root.edit ? root.edit.message : ""
        wrapMode: Text.Wrap
        color: AppTheme.error
        topPadding: 6
    }
    Item { width: parent.width; height: 12 }
    Button {
        objectName: "lineConfirm"
        x: 20
        width: parent.width - 40
        height: 55
        highlighted: true
        Material.background: AppTheme.primary
        text: root.isPrice ? (root.edit && root.edit.awaitingConfirmation ? "تأكيد السعر" : "حفظ السعر الجديد")
                           : "تحديث الكمية"
        onClicked: root.confirm()
    }
    Item { width: parent.width; height: 20 }
}
