import QtQuick
import QtQuick.Controls.Material
import QtTest
import Zelmora
import ShellTest

// The main view over the real frame: the navigation by width with the sync indicator, the tabs and their
// screens, the bell's badge, the theme toggle, the back action with the exit confirmation, and pictures at two
// widths in both looks.
Item {
    id: root
    width: 1280
    height: 720

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary

    // The first visible item of that name under `item`.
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

    AppFrame {
        id: frame
        anchors.fill: parent
        homeSource: "qrc:/Zelmora/presentation/shell/MainView.qml"
    }

    TestCase {
        id: test
        name: "MainShell"
        when: windowShown

        // Keys reach the window only while it is the focus window, and another test's window on the display can take
        // the focus at any moment: the window asks for it until it has it, and the key follows with no event handled
        // in between.
        function pressBack() {
            const window = frame.Window.window
            tryVerify(() => {
                if (!window.active)
                    window.requestActivate()
                return window.active
            })
            keyClick(Qt.Key_Escape)
        }
        function mainView() { return root.findNamed(frame, "homeLayer").currentItem }
        function tabScreen() {
            const screens = root.findNamed(mainView(), "tabScreens")
            tryCompare(screens, "busy", false)
            return screens.currentItem
        }
        // Lets the layout follow a change of the width before anything is clicked.
        function resize(width) {
            if (root.width === width)
                return
            root.width = width
            waitForRendering(root)
        }
        function select(index) {
            const wide = mainView().wide
            mouseClick(root.findNamed(mainView(), (wide ? "railTab" : "barTab") + index))
        }

        function init() {
            failOnWarning(/.?/)
        }

        function cleanup() {
            Navigator.closeAllSnackbars()
            Navigator.popToRoot()
            ShellHooks.setUnreadCount(0)
            AppTheme.dark = false
            resize(1280)
            select(0)
        }

        function test_navigationFollowsTheWidth_data() {
            return [
                {tag: "799: bottom bar", width: 799, rail: false, extended: false},
                {tag: "800: compact rail", width: 800, rail: true, extended: false},
                {tag: "1099: compact rail", width: 1099, rail: true, extended: false},
                {tag: "1100: extended rail", width: 1100, rail: true, extended: true},
            ]
        }

        function test_navigationFollowsTheWidth(data) {
            resize(data.width)
            const view = mainView()
            compare(root.findNamed(view, "navigationRail") !== null, data.rail)
            compare(root.findNamed(view, "navigationBar") !== null, !data.rail)
            compare(root.findNamed(view, "railTitle") !== null, data.extended)
            compare(root.findNamed(view, "railTabTitle") !== null, data.extended)
            // The narrow title bar carries the theme toggle; the rail carries it otherwise.
            compare(root.findNamed(view, "barThemeToggle") !== null, !data.rail)
            compare(root.findNamed(view, "railThemeToggle") !== null, data.rail)
            // The sync indicator stands at the foot of the rail, or in the narrow title bar before the bell.
            const indicator = root.findNamed(view, data.rail ? "railSyncIndicator" : "barSyncIndicator")
            verify(indicator)
            compare(root.findNamed(view, data.rail ? "barSyncIndicator" : "railSyncIndicator"), null)
            // Two operations wait in the queue.
            tryCompare(root.findNamed(indicator, "syncCount"), "text", "2")
            compare(root.findNamed(indicator, "syncIcon").color, Qt.color("#F59E0B"))
            if (data.rail) {
                const rail = root.findNamed(view, "navigationRail")
                // On the reading start: the right.
                tryCompare(rail, "width", data.extended ? 220 : 80)
                compare(rail.mapToItem(root, rail.width, 0).x, data.width)
            } else {
                const bar = root.findNamed(view, "navigationBar")
                const bottom = bar.mapToItem(root, 0, bar.height).y
                compare(bottom, root.height - 16)
            }
        }

        function test_eachTabShowsItsTitleAndScreen_data() {
            return [
                {tag: "dashboard, wide", width: 1280, index: 0, title: "الرئيسية"},
                {tag: "point of sale, wide", width: 1280, index: 1, title: "نقطة البيع"},
                {tag: "settings, wide", width: 1280, index: 2, title: "الإعدادات"},
                {tag: "point of sale, narrow", width: 700, index: 1, title: "نقطة البيع"},
                {tag: "settings, narrow", width: 700, index: 2, title: "الإعدادات"},
            ]
        }

        function test_eachTabShowsItsTitleAndScreen(data) {
            resize(data.width)
            select(data.index)
            compare(root.findNamed(mainView(), "shellTitle").text, data.title)
            const screen = tabScreen()
            // Without a store or an account, the point of sale shows only its permission gate and the dashboard its
            // what's-new card above an empty module grid; the settings tab has its logout row.
            if (data.index === 1)
                verify(root.findNamed(screen, "permissionGate") !== null)
            if (data.index === 2)
                verify(root.findNamed(screen, "logoutTile") !== null)
            if (data.index === 0) {
                verify(root.findNamed(screen, "dashboardView") !== null)
                compare(root.findNamed(screen, "statistics"), null)
                compare(root.findNamed(screen, "moduleTile"), null)
            }
            compare(root.findNamed(screen, "updateCard") !== null, data.index === 0)
        }

        function test_bellBadgeShowsTheUnreadCount_data() {
            return [
                {tag: "none, wide", width: 1280, count: 0, badge: ""},
                {tag: "three, wide", width: 1280, count: 3, badge: "3"},
                {tag: "none, narrow", width: 700, count: 0, badge: ""},
                {tag: "twelve, narrow", width: 700, count: 12, badge: "12"},
            ]
        }

        function test_bellBadgeShowsTheUnreadCount(data) {
            resize(data.width)
            ShellHooks.setUnreadCount(data.count)
            // One bell: the rail's when it shows, else the title bar's.
            const bells = data.width >= 800 ? ["railBell"] : ["titleBell"]
            compare(root.findNamed(mainView(), data.width >= 800 ? "titleBell" : "railBell"), null)
            for (const name of bells) {
                const bell = root.findNamed(mainView(), name)
                const badge = root.findNamed(bell, "bellBadge")
                compare(badge !== null, data.badge !== "", name)
                if (badge)
                    compare(root.findNamed(badge, "bellBadgeText").text, data.badge)
            }
        }

        function test_bellOpensTheNotificationsOverTheMainView() {
            mouseClick(root.findNamed(mainView(), "railBell"))
            compare(Navigator.depth, 1)
            const page = root.findNamed(Navigator.homeLayer.parent, "routeLayer").children[0]
            verify(root.findNamed(page, "notificationList") !== null)
            mouseClick(root.findNamed(page, "backButton"))
            compare(Navigator.depth, 0)
        }

        function test_themeToggleSwitchesTheLook_data() {
            return [{tag: "wide", width: 1280, toggle: "railThemeToggle"},
                    {tag: "narrow", width: 700, toggle: "barThemeToggle"}]
        }

        function test_themeToggleSwitchesTheLook(data) {
            resize(data.width)
            const before = ShellHooks.themeServiceIsDark()
            mouseClick(root.findNamed(mainView(), data.toggle))
            compare(ShellHooks.themeServiceIsDark(), !before)
            mouseClick(root.findNamed(mainView(), data.toggle))
            compare(ShellHooks.themeServiceIsDark(), before)
        }

        function test_backGoesToTheDashboardThenAsksToLeave() {
            select(2)
            compare(root.findNamed(mainView(), "shellTitle").text, "الإعدادات")
            pressBack()
            compare(root.findNamed(mainView(), "shellTitle").text, "الرئيسية")
            compare(Navigator.depth, 0)

            pressBack()
            verify(Navigator.isDialogOpen)
            const dialog = root.findNamed(frame, "routeLayer")
            compare(root.findNamed(dialog, "dialogTitle").text, "هل ترغب بالمغادرة؟")
            compare(root.findNamed(dialog, "dialogMessage").text,
                    "سيتم إغلاق التطبيق. هل أنت متأكد من رغبتك في الخروج الآن؟")
            mouseClick(root.findNamed(dialog, "stayButton"))
            verify(!Navigator.isDialogOpen)
            compare(root.findNamed(mainView(), "shellTitle").text, "الرئيسية")

            // With the dialog open, the back action closes it.
            pressBack()
            verify(Navigator.isDialogOpen)
            pressBack()
            verify(!Navigator.isDialogOpen)
        }

        function test_pictures_data() {
            return [
                {tag: "wide light", width: 1280, dark: false},
                {tag: "wide dark", width: 1280, dark: true},
                {tag: "narrow light", width: 700, dark: false},
                {tag: "narrow dark", width: 700, dark: true},
            ]
        }

        function test_pictures(data) {
            resize(data.width)
            AppTheme.dark = data.dark
            ShellHooks.setUnreadCount(3)
            select(1)
            select(0)
            tabScreen()
            // A frame is asked for and waited for: with nothing left to draw, none would come.
            root.Window.window.update()
            waitForRendering(root)
            grabImage(root).save("screenshots/shell_" + (data.width >= 800 ? "wide" : "narrow") + "_"
                                 + (data.dark ? "dark" : "light") + ".png")
        }
    }
}
