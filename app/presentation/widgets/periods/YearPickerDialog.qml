import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A centred dialog to choose a year with a stepper (unbounded unless told its bounds). It opens at the year of
// `reference` (ISO text; empty: the current year) brought inside the bounds and closes on "تأكيد" with 1 January of
// the year shown as ISO text, or without a result on "إلغاء" or a tap outside.
AppDialog {
    id: root

    property string reference: ""
    property color accent: AppTheme.primary
    // Bounds: no year after the current one (nor, for months, a month after the current one), none before
    // `minimumYear` (0: none).
    property bool bounded: false
    property int minimumYear: 0

    preferredWidth: 380

    PeriodPickerState {
        id: picker
        bounded: root.bounded
        minimumYear: root.minimumYear
        Component.onCompleted: start(root.reference)
    }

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
                text: "اختر سنة"
                font.bold: true
                font.pixelSize: 19
            }
            YearStepper {
                Layout.fillWidth: true
                picker: picker
                dark: root.dark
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
                    onClicked: root.close(picker.yearDate(picker.year))
                }
            }
        }
    }
}
