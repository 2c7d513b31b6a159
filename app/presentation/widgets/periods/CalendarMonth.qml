import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A month page of a calendar: the month's name and year between two arrows, the week from Saturday, and the days.
// Dates are ISO text ("2024-02-29"), so that no time zone moves a day.
//   minimumDate, maximumDate: the first and last days that may be chosen (empty: open on that side); the arrows
//                             stop at their months.
//   rangeMode: false for one day, true for a range (first tap starts it, second ends it, a third starts anew).
//   selectedDate: the day chosen (one-day mode); setting it shows its month.
//   rangeStart, rangeEnd (read only): the range chosen; setRange(start, end) sets both and shows the start.
//   complete (read only): a day, or both ends of a range, are chosen.
//   accent: the colour of the choice.
//   dayTapped(string date): after a tap on a day that may be chosen.
//   state: the page's rules (CalendarMonthState), for whoever needs more.
ColumnLayout {
    id: root

    property alias minimumDate: monthState.minimumDate
    property alias maximumDate: monthState.maximumDate
    property alias rangeMode: monthState.rangeMode
    property alias selectedDate: monthState.selectedDate
    readonly property alias rangeStart: monthState.rangeStart
    readonly property alias rangeEnd: monthState.rangeEnd
    readonly property alias complete: monthState.complete
    readonly property alias state: monthState
    property color accent: AppTheme.primary
    property bool dark: AppTheme.dark
    // The theme's colours in this part's own look.
    readonly property var look: AppTheme.look(dark)

    signal dayTapped(string date)

    function setRange(start, end) { monthState.setRange(start, end) }

    spacing: 8

    CalendarMonthState { id: monthState }

    // The week starts on Saturday, as the local calendar does.
    readonly property var weekLocale: Qt.locale("ar_EG")

    RowLayout {
        Layout.fillWidth: true
        spacing: 4

        ToolButton {
            objectName: "previousMonth"
            enabled: monthState.canGoBack
            onClicked: monthState.previous()
            contentItem: MaterialIcon { icon: "\ue5cc"; color: parent.enabled ? AppTheme.text : AppTheme.mutedText }
        }
        Label {
            objectName: "monthTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: monthState.title
            font.bold: true
            font.pixelSize: 17
            color: root.look.text
        }
        ToolButton {
            objectName: "nextMonth"
            enabled: monthState.canGoForward
            onClicked: monthState.next()
            contentItem: MaterialIcon { icon: "\ue5cb"; color: parent.enabled ? AppTheme.text : AppTheme.mutedText }
        }
    }

    DayOfWeekRow {
        Layout.fillWidth: true
        locale: root.weekLocale
        delegate: Label {
            required property int day
            text: monthState.weekdayName(day)
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 12
            color: root.look.mutedText
            elide: Text.ElideRight
        }
    }

    MonthGrid {
        id: grid
        objectName: "monthGrid"
        Layout.fillWidth: true
        Layout.preferredHeight: 6 * 40
        locale: root.weekLocale
        year: monthState.year
        month: monthState.month - 1

        delegate: Item {
            id: cell
            required property int day
            required property int month
            required property int year
            readonly property bool inMonth: month === grid.month
            // Re-read whenever the choice or the bounds change.
            readonly property int kind: {
                monthState.selectedDate
                monthState.rangeStart
                monthState.rangeEnd
                monthState.minimumDate
                monthState.maximumDate
                return monthState.kindOf(year, month + 1, day)
            }
            readonly property bool chosen: kind === CalendarMonthState.Selected || kind === CalendarMonthState.RangeStart
                                           || kind === CalendarMonthState.RangeEnd
            objectName: "day_" + year + "_" + (month + 1) + "_" + day
            implicitHeight: 40
            opacity: inMonth ? 1 : 0.35

            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 3
                anchors.bottomMargin: 3
                visible: cell.kind === CalendarMonthState.InRange
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.18)
            }
            Rectangle {
                anchors.centerIn: parent
                width: 34
                height: 34
                radius: 17
                color: cell.chosen ? root.accent : "transparent"
            }
            Label {
                anchors.centerIn: parent
                text: String(cell.day)
                font.pixelSize: 14
                font.bold: cell.chosen
                color: cell.chosen ? AppTheme.onAccent
                     : cell.kind === CalendarMonthState.Disabled ? root.look.disabledText
                     : root.look.text
            }
            MouseArea {
                anchors.fill: parent
                enabled: cell.inMonth && cell.kind !== CalendarMonthState.Disabled
                onClicked: root.dayTapped(monthState.tap(cell.year, cell.month + 1, cell.day))
            }
        }
    }
}
