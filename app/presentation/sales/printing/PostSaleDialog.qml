import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// After a saved sale: the invoice number and the three ways to hand it over. The A4 print and WhatsApp leave the
// dialog open; the thermal print closes it before its preview opens. Tab reaches each way and Space or Enter takes
// it; Escape closes the dialog.
AppDialog {
    id: root

    property PostSaleOptions options

    dismissible: false

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72
        height: 72
        radius: 36
        color: Qt.alpha(AppTheme.success, 0.15)
        MaterialIcon { anchors.centerIn: parent; icon: "\ue876"; size: 40; color: AppTheme.success }
    }
    Item { width: parent.width; height: 12 }
    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "تمت عملية البيع بنجاح"
        font.bold: true
        font.pixelSize: 19
        color: AppTheme.text
    }
    Label {
        objectName: "invoiceNumber"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: root.options ? root.options.invoiceText : ""
        color: AppTheme.mutedText
    }
    Item { width: parent.width; height: 16 }
    Column {
        width: parent.width
        spacing: 10
        OptionRow {
            objectName: "thermalPrint"
            tone: AppTheme.info
            glyph: "\ue8b0"
            label: "طباعة حرارية"
            onChosen: {
                const options = root.options
                root.close(undefined)
                options.printThermal()
            }
        }
        OptionRow {
            objectName: "a4Print"
            tone: AppTheme.neutralStrong
            glyph: "\ue873"
            label: "طباعة عادية (A4)"
            onChosen: root.options.printA4()
        }
        OptionRow {
            objectName: "whatsApp"
            tone: AppTheme.whatsApp
            glyph: "\ue0b7"
            label: "إرسال نصي (واتساب)"
            onChosen: root.options.sendWhatsApp()
        }
    }
    Item { width: parent.width; height: 8 }
    Button {
        objectName: "closePostSale"
        anchors.horizontalCenter: parent.horizontalCenter
        flat: true
        text: "إغلاق"
        ToolTip.visible: hovered
        ToolTip.text: "Esc"
        onClicked: root.close(undefined)
    }

    component OptionRow: AbstractButton {
        id: row
        property color tone
        property string glyph
        property string label
        signal chosen()

        width: parent.width
        height: 56
        padding: 0
        leftPadding: 14
        rightPadding: 14
        focusPolicy: Qt.StrongFocus
        onClicked: row.chosen()
        background: Rectangle {
            radius: AppTheme.rowRadius
            color: "transparent"
            border.color: row.visualFocus ? row.tone : Qt.rgba(row.tone.r, row.tone.g, row.tone.b, 0.5)
            border.width: row.visualFocus ? 2.5 : 1
        }
        contentItem: RowLayout {
            spacing: 12
            MaterialIcon { icon: row.glyph; color: row.tone }
            Label { Layout.fillWidth: true; text: row.label; font.bold: true; color: AppTheme.text }
            MaterialIcon { icon: "\ue5cb"; size: 20; color: AppTheme.mutedText }
        }
    }
}
