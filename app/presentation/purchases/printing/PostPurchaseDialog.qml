import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// After a saved purchase: its invoice number, the prints and the shared PDF, which leave the dialog open so that each
// may be used in turn.
AppDialog {
    id: root

    required property string accountKey
    required property var purchase

    dismissible: false

    PurchaseOptions {
        id: options
        accountKey: root.accountKey
        purchase: root.purchase
    }

    Item { width: parent.width; height: 24 }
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
        text: "تمت عملية الشراء بنجاح"
        font.bold: true
        font.pixelSize: 19
        color: AppTheme.text
    }
    Label {
        objectName: "invoiceNumber"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: options.invoiceText
        color: AppTheme.mutedText
    }
    Item { width: parent.width; height: 16 }
    Column {
        x: 20
        width: parent.width - 40
        spacing: 10
        OptionRow {
            objectName: "thermalPrint"
            tone: AppTheme.info
            icon: "\ue8b0"
            label: "طباعة حرارية"
            onChosen: options.printThermal()
        }
        OptionRow {
            objectName: "a4Print"
            tone: AppTheme.neutralStrong
            icon: "\ue873"
            label: "طباعة عادية (A4)"
            onChosen: options.printA4()
        }
        OptionRow {
            objectName: "sharePdf"
            tone: AppTheme.success
            icon: "\ue80d"
            label: "مشاركة الفاتورة (PDF)"
            onChosen: options.share()
        }
    }
    Item { width: parent.width; height: 8 }
    Button {
        objectName: "closePostPurchase"
        anchors.horizontalCenter: parent.horizontalCenter
        flat: true
        text: "إغلاق"
        onClicked: root.close(undefined)
    }
    Item { width: parent.width; height: 12 }

    component OptionRow: Rectangle {
        id: row
        property color tone
        property string icon
        property string label
        signal chosen()

        width: parent.width
        height: 56
        radius: AppTheme.rowRadius
        color: "transparent"
        border.color: Qt.alpha(tone, 0.5)
        MouseArea { anchors.fill: parent; onClicked: row.chosen() }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 12
            MaterialIcon { icon: row.icon; color: row.tone }
            Label { Layout.fillWidth: true; text: row.label; font.bold: true; color: AppTheme.text }
            MaterialIcon { icon: "\ue5cb"; size: 20; color: AppTheme.mutedText }
        }
    }
}
