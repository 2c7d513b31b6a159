import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A centred dialog to choose a range of whole days on one month page at a time. Opened through the navigator
// ("DateRangePickerDialog"); it closes on "تأكيد" with {start, end} as ISO text, and without a result on "إلغاء" or
// a tap outside.
//   title: the help text (default "اختر فترة التاريخ").
//   start, end: the range when it opens, ISO text (empty: none).
//   minimumDate, maximumDate: as DatePickerDialog (default 2000-01-01 to 2100-01-01).
//   accent: the colour of the choice.
AppDialog {
    id: root

    property string title: "اختر فترة التاريخ"
    property string start: ""
    property string end: ""
    property string minimumDate: "2000-01-01"
    property string maximumDate: "2100-01-01"
    property color accent: AppTheme.primary

    preferredWidth: 400
    maxCardHeight: Math.min(height * 0.75, height - 2 * AppTheme.dialogInsetV)

    Flickable {
        width: parent.width
        height: Math.min(content.implicitHeight + 40, root.maxCardHeight)
        contentHeight: content.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds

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
            // The words and the dates in separate labels, so that each date keeps its digits in order.
            Row {
                objectName: "rangeText"
                Layout.alignment: Qt.AlignHCenter
                spacing: 6
                Repeater {
                    model: calendar.rangeStart === "" ? ["—"]
                           : ["من", calendar.rangeStart, "إلى", calendar.rangeEnd === "" ? "…" : calendar.rangeEnd]
                    delegate: Label {
                        required property string modelData
                        text: modelData
                        font.pixelSize: 15
                        color: root.accent
                    }
                }
            }
            CalendarMonth {
                id: calendar
                objectName: "calendar"
                Layout.fillWidth: true
                rangeMode: true
                dark: root.dark
                accent: root.accent
                minimumDate: root.minimumDate
                maximumDate: root.maximumDate
                Component.onCompleted: setRange(root.start, root.end)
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
                    onClicked: root.close({start: calendar.rangeStart, end: calendar.rangeEnd})
                }
            }
        }
    }
}
