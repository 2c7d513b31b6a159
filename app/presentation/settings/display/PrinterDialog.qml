import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The receipt printer: the system's print dialog each time, or one of the installed printers, read once when the
// dialog opens. A stored printer that is no longer installed leaves every option unmarked.
AppDialog {
    id: root

    required property DisplayPreferencesState prefs

    PrinterList {
        id: printers
        storedName: root.prefs.settings.selectedThermalPrinter
    }
    property bool listed: false
    Component.onCompleted: Qt.callLater(() => { printers.load(); root.listed = true })

    RowLayout {
        x: 20
        width: parent.width - 40
        height: 64
        spacing: 10
        MaterialIcon { icon: "\ue8ad"; size: 24; color: AppTheme.primary }
        Label { Layout.fillWidth: true; text: "طابعة الفواتير الحرارية"; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
    }
    Item {
        objectName: "printerSpinner"
        visible: !root.listed
        width: parent.width
        height: 140
        BusyIndicator { anchors.centerIn: parent; running: parent.visible }
    }
    Column {
        visible: root.listed
        x: 20
        width: parent.width - 40
        spacing: 8
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: "اختر طابعة حرارية لإرسال الفواتير إليها مباشرة، أو اختر الخيار التلقائي لاستخدام نافذة الطباعة:"
            font.pixelSize: 13
            color: AppTheme.mutedText
        }
        PrinterOption {
            objectName: "automaticOption"
            width: parent.width
            title: "الطباعة عبر نافذة النظام (تلقائي)"
            description: "تفتح نافذة الطباعة لاختيار الطابعة يدوياً في كل مرة"
            selected: printers.automaticSelected
            onClicked: {
                root.prefs.choosePrinter("")
                root.close(undefined)
            }
        }
        Rectangle { width: parent.width; height: 1; color: AppTheme.border }
        Label {
            objectName: "noPrintersNote"
            visible: printers.count === 0
            width: parent.width
            wrapMode: Text.Wrap
            text: "لم يتم العثور على طابعات مثبتة. تأكد من توصيل الطابعة بالجهاز وتثبيت تعريفها في نظام التشغيل."
            font.pixelSize: 13
            color: AppTheme.caution
        }
        ListView {
            objectName: "printerList"
            visible: printers.count > 0
            width: parent.width
            height: Math.min(contentHeight, 220)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: printers
            delegate: PrinterOption {
                objectName: "printer_" + model.name
                width: ListView.view.width
                title: model.name
                description: model.printerModel
                selected: model.selected
                onClicked: {
                    root.prefs.choosePrinter(model.name)
                    root.close(undefined)
                }
            }
        }
    }
    Button {
        objectName: "closeButton"
        anchors.horizontalCenter: parent.horizontalCenter
        flat: true
        text: "إغلاق"
        onClicked: root.close(undefined)
    }
    Item { width: parent.width; height: 8 }
}
