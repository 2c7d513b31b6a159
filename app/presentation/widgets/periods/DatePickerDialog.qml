import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A centred dialog to choose one day. Opened through the navigator (Navigator.openDialog / showDialog with
// "DatePickerDialog"); it closes with the chosen day as ISO text ("2025-03-01") on "تأكيد", and without a result on
// "إلغاء" or a tap outside.
//   title: the heading (default "اختر التاريخ").
//   selectedDate: the day chosen when it opens, ISO text (empty: none, the current month shows).
//   minimumDate, maximumDate: the first and last days that may be chosen, ISO text (default 2000-01-01 to
//                             2100-01-01; empty: open on that side).
//   accent: the colour of the choice.
//   accepted(string date): emitted with the chosen day just before the dialog closes with it.
AppDialog {
    id: root

    property string title: "اختر التاريخ"
    property string selectedDate: ""
    property string minimumDate: "2000-01-01"
    property string maximumDate: "2100-01-01"
    property color accent: AppTheme.primary

    signal accepted(string date)

    preferredWidth: 380

    Item {
        width: parent.width
        height: content.implicitHeight + 40

        ColumnLayout {
            id: content
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12

            Label {
                objectName: "dialogTitle"
                Layout.fillWidth: true
                text: root.title
                font.bold: true
                font.pixelSize: 19
            }
            CalendarMonth {
                id: calendar
                objectName: "calendar"
                Layout.fillWidth: true
                dark: root.dark
                accent: root.accent
                minimumDate: root.minimumDate
                maximumDate: root.maximumDate
                Component.onCompleted: selectedDate = root.selectedDate
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "cancelButton"
                    text: "إلغاء"
                    flat: true
                    onClicked: root.close(undefined)
                }
                Button {
                    objectName: "confirmButton"
                    text: "تأكيد"
                    font.bold: true
                    highlighted: true
                    Material.accent: root.accent
                    enabled: calendar.complete
                    onClicked: {
                        root.accepted(calendar.selectedDate)
                        root.close(calendar.selectedDate)
                    }
                }
            }
        }
    }
}
