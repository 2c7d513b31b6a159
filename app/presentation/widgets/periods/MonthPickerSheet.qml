import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A bottom sheet to choose a month up to the current one: the year row (never past the current year) above the
// twelve months, four a row, those after the current month greyed while the current year shows. It always opens at
// the current month; its full-width button ("عرض " + month + " " + year) closes it with the first day of that month
// as ISO text. A tap outside closes it without a result.
BottomSheet {
    id: root

    property color accent: AppTheme.primary

    PeriodPickerState {
        id: picker
        bounded: true
        Component.onCompleted: start("")
    }

    Item {
        width: parent.width
        height: content.implicitHeight + 24

        ColumnLayout {
            id: content
            x: 24
            width: parent.width - 48
            spacing: 14

            Label {
                objectName: "sheetTitle"
                Layout.fillWidth: true
                text: "اختر الشهر"
                font.bold: true
                font.pixelSize: 19
            }
            YearStepper {
                Layout.fillWidth: true
                picker: picker
                dark: root.dark
            }
            MonthGridChoice {
                Layout.fillWidth: true
                columns: 4
                picker: picker
                accent: root.accent
                dark: root.dark
            }
            Button {
                objectName: "confirmButton"
                Layout.fillWidth: true
                text: picker.showText
                font.bold: true
                highlighted: true
                Material.accent: root.accent
                onClicked: root.close(picker.monthDate)
            }
        }
    }
}
