import QtQuick
import QtQuick.Controls.Material
import QtTest
import Zelmora

// The shared date and period widgets as a screen opens them through the navigator: the day and range pickers'
// results, bounds and dismissal, and pictures of each in the light and the dark look.
Item {
    id: root
    width: 1024
    height: 720

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary

    property var closedWith: null
    property int closedCount: 0

    function findNamed(item, name) {
        if (!item || !item.visible)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    Connections {
        target: Navigator
        function onRouteClosed(result) {
            root.closedWith = result
            root.closedCount += 1
        }
    }

    AppFrame {
        id: frame
        anchors.fill: parent
        homeSource: Qt.resolvedUrl("Backdrop.qml")
    }

    PeriodFilterBarState { id: barState }
    Column {
        id: bars
        z: 1
        x: 16
        y: 16
        width: root.width - 32
        spacing: 10
        visible: false
        PeriodFilterBar { objectName: "periodBar"; width: parent.width; bar: barState }
        PeriodFilterBar { width: parent.width; bar: barState; markPickers: true; accent: "#0D9488" }
        PaymentFilterBar { current: "partial" }
    }
    SignalSpy { id: chosenSpy; target: barState; signalName: "chosen" }

    TestCase {
        name: "PeriodWidgets"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
            root.closedWith = null
            root.closedCount = 0
        }

        function cleanup() {
            bars.visible = false
            chosenSpy.clear()
            Navigator.popToRoot()
            AppTheme.dark = false
        }

        function route() { return root.findNamed(frame, "routeLayer") }
        // Opens a dialog and waits for its entrance (it grows into place), so that taps land where they aim.
        function open(view, properties) {
            Navigator.showDialog(view, properties)
            const card = root.findNamed(route(), "dialogCard")
            tryCompare(card, "opacity", 1)
            tryCompare(card, "scale", 1)
        }
        function tapDay(y, m, d) {
            const day = root.findNamed(route(), "day_" + y + "_" + m + "_" + d)
            verify(day, "day " + y + "-" + m + "-" + d)
            mouseClick(day)
        }
        function tapNamed(name) {
            const item = root.findNamed(route(), name)
            verify(item, name)
            mouseClick(item)
        }

        function test_datePickerClosesWithTheChosenDay() {
            open("DatePickerDialog", {selectedDate: "2024-02-10"})
            compare(root.findNamed(route(), "monthTitle").text, "فبراير 2024")
            tapDay(2024, 2, 29)
            tapNamed("confirmButton")
            compare(root.closedCount, 1)
            compare(root.closedWith, "2024-02-29")
            compare(Navigator.depth, 0)
        }

        function test_datePickerRefusesDaysOutsideItsBounds() {
            open("DatePickerDialog", {selectedDate: "2000-01-02", minimumDate: "2000-01-01"})
            verify(!root.findNamed(route(), "previousMonth").enabled)
            tapNamed("nextMonth")
            compare(root.findNamed(route(), "monthTitle").text, "فبراير 2000")
            tapNamed("previousMonth")
            // 31 December 1999 shows at the head of the page but cannot be chosen.
            tapDay(1999, 12, 31)
            tapNamed("confirmButton")
            compare(root.closedWith, "2000-01-02")
        }

        function test_cancelAndTapOutsideCloseWithoutADay() {
            open("DatePickerDialog", {selectedDate: "2024-02-10"})
            tapDay(2024, 2, 11)
            tapNamed("cancelButton")
            compare(root.closedWith, undefined)
            open("DateRangePickerDialog", {})
            mouseClick(root, 10, 10)
            compare(root.closedCount, 2)
            compare(root.closedWith, undefined)
        }

        function test_rangePickerClosesWithBothEnds() {
            open("DateRangePickerDialog", {start: "2024-03-04", end: "2024-03-10"})
            tapDay(2024, 3, 20)
            verify(!root.findNamed(route(), "confirmButton").enabled)
            tapDay(2024, 3, 12)
            tapNamed("confirmButton")
            compare(root.closedWith.start, "2024-03-12")
            compare(root.closedWith.end, "2024-03-20")
        }

        // Opens a bottom sheet and waits until it has slid in.
        function openSheet(view) {
            Navigator.showBottomSheet(view, {})
            const sheet = root.findNamed(route(), "sheetPanel")
            tryVerify(() => sheet.y === root.height - sheet.height + AppTheme.sheetRadius)
        }

        function test_monthDialogStepsYearsAndClosesWithTheFirstDay() {
            open("MonthPickerDialog", {reference: "2024-07-18"})
            compare(root.findNamed(route(), "shownYear").text, "2024")
            tapNamed("lowerYear")
            tapNamed("lowerYear")
            tapNamed("month_3")
            tapNamed("confirmButton")
            compare(root.closedWith, "2022-03-01")
        }

        function test_yearDialogIsUnbounded() {
            open("YearPickerDialog", {reference: ""})
            const year = Number(root.findNamed(route(), "shownYear").text)
            tapNamed("raiseYear")
            tapNamed("raiseYear")
            tapNamed("confirmButton")
            compare(root.closedWith, (year + 2) + "-01-01")
        }

        // The sheet never goes past this month; a month chosen in an earlier year stays chosen in the current one.
        function test_monthSheetStopsAtTheCurrentMonth() {
            openSheet("MonthPickerSheet")
            const year = Number(root.findNamed(route(), "shownYear").text)
            verify(!root.findNamed(route(), "raiseYear").enabled)
            const month = new Date().getMonth() + 1
            if (month < 12) {
                tapNamed("month_12")
                verify(!root.findNamed(route(), "confirmButton").text.includes("ديسمبر"))
            }
            tapNamed("lowerYear")
            tapNamed("month_12")
            tapNamed("raiseYear")
            compare(root.findNamed(route(), "confirmButton").text, "عرض ديسمبر " + year)
            tapNamed("confirmButton")
            compare(root.closedWith, year + "-12-01")
        }

        function test_yearSheetClosesOnATile() {
            openSheet("YearPickerSheet")
            const year = new Date().getFullYear()
            verify(root.findNamed(route(), "year_" + (year - 5)))
            verify(!root.findNamed(route(), "year_" + (year - 6)))
            tapNamed("year_" + (year - 2))
            compare(root.closedWith, (year - 2) + "-01-01")
        }

        // Quick chips choose at once; a picker chip chooses what its picker confirms, and nothing when dismissed.
        function test_barChoosesThroughItsPickers() {
            bars.visible = true
            mouseClick(root.findNamed(bars, "periodChip_today"))
            compare(chosenSpy.count, 1)
            mouseClick(root.findNamed(bars, "periodChip_pick_year"))
            tryVerify(() => Navigator.isDialogOpen)
            Navigator.closeTopRoute()
            wait(0)
            compare(chosenSpy.count, 1)
            mouseClick(root.findNamed(bars, "periodChip_pick_year"))
            tryVerify(() => Navigator.isDialogOpen)
            tryCompare(root.findNamed(route(), "dialogCard"), "scale", 1)
            tapNamed("confirmButton")
            tryCompare(chosenSpy, "count", 2)
        }

        function save(what, dark) {
            const card = root.findNamed(frame, "dialogCard")
            if (card)
                tryCompare(card, "opacity", 1)
            // A frame is asked for and waited for: with nothing left to draw, none would come.
            root.Window.window.update()
            waitForRendering(root)
            grabImage(root).save("screenshots/widgets_" + what + "_" + (dark ? "dark" : "light") + ".png")
        }

        function test_pictures_data() {
            return [{tag: "light", dark: false}, {tag: "dark", dark: true}]
        }

        function test_pictures(data) {
            AppTheme.dark = data.dark
            open("DatePickerDialog", {selectedDate: "2024-02-29", title: "تاريخ انتهاء الصلاحية"})
            save("date_picker", data.dark)
            Navigator.popToRoot()
            open("DateRangePickerDialog", {start: "2024-02-05", end: "2024-02-17"})
            save("range_picker", data.dark)
            Navigator.popToRoot()
            open("MonthPickerDialog", {reference: "2024-03-01"})
            save("month_dialog", data.dark)
            Navigator.popToRoot()
            openSheet("MonthPickerSheet")
            save("month_sheet", data.dark)
            Navigator.popToRoot()
            openSheet("YearPickerSheet")
            save("year_sheet", data.dark)
            Navigator.popToRoot()
            bars.visible = true
            save("filter_bars", data.dark)
        }
    }
}
