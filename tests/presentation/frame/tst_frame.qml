import QtQuick
import QtQuick.Controls.Material
import QtTest
import Zelmora
import FrameTest

// The frame every screen stands on: the navigator's routes and snackbars over the home screen, the widths of
// dialogs, sheets and pages, the placeholders, and pictures of each in the light and the dark look.
Item {
    id: root
    width: 1280
    height: 720

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary

    readonly property url sampleHome: Qt.resolvedUrl("SampleHome.qml")
    readonly property url sampleSheet: Qt.resolvedUrl("SampleSheet.qml")
    readonly property url splash: "qrc:/Zelmora/presentation/frame/SplashView.qml"
    readonly property url logout: "qrc:/Zelmora/presentation/frame/LogoutView.qml"

    // The first visible item of that name under `item` (a closed route or snackbar may linger hidden until deleted).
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
        homeSource: root.sampleHome
    }

    AwaitedDialog {
        id: awaited
    }

    Component {
        id: containerComponent
        ResponsiveContainer {
            Rectangle { objectName: "containerContent"; anchors.fill: parent }
        }
    }
    Component {
        id: reportShimmerComponent
        ReportShimmer {}
    }
    Component {
        id: listShimmerComponent
        ListShimmer {}
    }

    TestCase {
        name: "Frame"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
        }

        function cleanup() {
            Navigator.closeAllSnackbars()
            Navigator.popToRoot()
            AppTheme.dark = false
            root.width = 1280
            root.height = 720
            frame.upcomingSource = ""
            frame.homeSource = root.sampleHome
        }

        // The upcoming screen is made hidden behind the shown one, and its show takes that very item; one let go
        // is unloaded, and a show of another screen makes that one.
        function test_theUpcomingScreenIsMadeAheadAndTakenByItsShow() {
            const home = root.findNamed(frame, "homeLayer")
            frame.homeSource = root.splash
            tryCompare(home, "busy", false)
            frame.upcomingSource = root.sampleHome
            const hidden = home.screens[1 - home.shown]
            tryCompare(hidden, "status", Loader.Ready)
            const made = hidden.item
            compare(made.objectName, "sampleHome")
            verify(!hidden.visible)
            compare(String(home.screens[home.shown].source), String(root.splash))

            frame.homeSource = root.sampleHome
            verify(home.currentItem === made)
            tryCompare(home, "busy", false)
            frame.upcomingSource = ""
            verify(home.currentItem === made)

            frame.homeSource = root.splash
            tryCompare(home, "busy", false)
            frame.upcomingSource = root.sampleHome
            frame.upcomingSource = ""
            compare(home.screens[1 - home.shown].status, Loader.Null)
            frame.upcomingSource = root.sampleHome
            frame.homeSource = root.logout
            compare(String(home.screens[home.shown].source), String(root.logout))
            verify(home.currentItem)
            tryCompare(home, "busy", false)
            compare(home.screens[1 - home.shown].status, Loader.Null)
        }

        // A show that comes while its screen is still being made finishes it at once.
        function test_aShowFinishesTheUpcomingScreenBeingMade() {
            const home = root.findNamed(frame, "homeLayer")
            frame.homeSource = root.splash
            tryCompare(home, "busy", false)
            frame.upcomingSource = root.sampleHome
            frame.homeSource = root.sampleHome
            compare(home.currentItem.objectName, "sampleHome")
            tryCompare(home, "busy", false)
        }

        function test_closeTopRouteClosesSnackbarThenDialogThenSheet() {
            Navigator.showBottomSheet(root.sampleSheet)
            Navigator.showDialog("SuccessDialog", {title: "نجاح", message: "تم إرجاع الفاتورة بالكامل بنجاح"})
            Navigator.showSnackbar("تم الحفظ", "تم حفظ الفاتورة رقم 1024", "success")
            compare(Navigator.depth, 2)
            verify(Navigator.hasSnackbar)

            Navigator.closeTopRoute()
            verify(!Navigator.hasSnackbar)
            verify(Navigator.isDialogOpen)
            verify(Navigator.isBottomSheetOpen)

            Navigator.closeTopRoute()
            verify(!Navigator.isDialogOpen)
            verify(Navigator.isBottomSheetOpen)

            Navigator.closeTopRoute()
            compare(Navigator.depth, 0)

            // Nothing above the root: the home screen stays.
            Navigator.closeTopRoute()
            compare(Navigator.depth, 0)
            compare(root.findNamed(frame, "homeLayer").currentItem.objectName, "sampleHome")
        }

        function test_snackbarsShowOneAtATime() {
            Navigator.showSnackbar("تنبيه", "المخزون منخفض", "warning")
            Navigator.showSnackbar("خطأ", "الطابعة غير متصلة", "error")
            compare(root.findNamed(frame, "snackbarTitle").text, "تنبيه")
            Navigator.closeTopRoute()
            tryCompare(root.findNamed(frame, "snackbarLayer").children, "length", 1)
            compare(root.findNamed(frame, "snackbarTitle").text, "خطأ")
            Navigator.closeTopRoute()
            verify(!Navigator.hasSnackbar)
        }

        // A screen pushed over the home takes the mouse's hover: the home's button under the pointer lets go, and
        // its tooltip goes at once instead of fading out over the new screen; it shows again once the screen closed.
        function test_aPushedScreenTakesTheHoverFromTheScreenBelow() {
            const button = findNamed(frame, "sampleButton")
            const tip = button.ToolTip.toolTip
            mouseMove(button, button.width / 2, button.height / 2)
            tryVerify(() => button.hovered && tip.opened)
            Navigator.pushScreen(root.sampleHome)
            verify(!tip.contentItem.visible)
            mouseMove(button, button.width / 2 + 1, button.height / 2)
            tryVerify(() => !button.hovered)
            Navigator.popToRoot()
            mouseMove(frame, 1, 1)
            mouseMove(button, button.width / 2, button.height / 2)
            tryVerify(() => tip.opened && tip.contentItem.visible)
            verify(tip.exit)
        }

        // A dialog blurs what lies behind it: the screen route it opened over (not one opened over the dialog), the
        // next one down when that screen closes under it, or the home when no screen is open.
        function test_aDialogBlursTheScreenBehindIt() {
            const layer = root.findNamed(frame, "routeLayer")
            const top = () => layer.children[layer.children.length - 1]
            Navigator.pushScreen(root.sampleHome)
            const lower = top()
            Navigator.pushScreen("ScreenPlaceholder", {name: "حساب المورد", closable: true})
            const screen = top()
            Navigator.showBottomSheet(root.sampleSheet)
            Navigator.showDialog("SuccessDialog", {title: "تم", message: "تم حذف المنتج"})
            const dialog = top()
            compare(dialog.backdrop, screen)
            Navigator.pushScreen(root.sampleHome)
            compare(dialog.backdrop, screen)
            Navigator.closeRoute(screen)
            compare(dialog.backdrop, lower)
            Navigator.popToRoot()
            Navigator.showDialog("SuccessDialog", {title: "تم", message: "تم حذف المنتج"})
            compare(top().backdrop, root.findNamed(frame, "homeLayer"))
        }

        function test_routeButtonsCloseTheTopRoute() {
            Navigator.showBottomSheet(root.sampleSheet)
            Navigator.showDialog("SuccessDialog", {title: "تم", message: "تم حذف المنتج"})
            const layer = root.findNamed(frame, "routeLayer")
            mouseClick(root.findNamed(layer.children[1], "okButton"))
            compare(Navigator.depth, 1)
            mouseClick(root.findNamed(layer.children[0], "closeButton"))
            compare(Navigator.depth, 0)
        }

        // Closing several routes at once (a sign-out pops to the root) answers an awaited dialog among them as
        // closed, wherever it stands, and the next one is awaited as usual.
        function test_anAwaitedDialogClosedWithOthersAnswersClosed_data() {
            return [
                {tag: "under a dialog", screenBelow: false, dialogAbove: true},
                {tag: "over a screen", screenBelow: true, dialogAbove: false},
                {tag: "between both", screenBelow: true, dialogAbove: true}
            ]
        }

        function test_anAwaitedDialogClosedWithOthersAnswersClosed(data) {
            if (data.screenBelow)
                Navigator.pushScreen(root.sampleHome)
            awaited.open("SuccessDialog", {title: "نجاح", message: "تم الحفظ"})
            if (data.dialogAbove)
                Navigator.showDialog("SuccessDialog", {title: "تم", message: "تم حذف المنتج"})
            Navigator.popToRoot()
            tryCompare(awaited, "answered", true)
            compare(awaited.answer, undefined)

            awaited.open("SuccessDialog", {title: "نجاح", message: "تم الحفظ"})
            Navigator.closeTopRoute("نعم")
            tryCompare(awaited, "answered", true)
            compare(awaited.answer, "نعم")
        }

        function test_dialogWidthStaysBetween320And480_data() {
            return [
                {tag: "short message, wide window", windowWidth: 1280, message: "تم", expected: [320, 480]},
                {tag: "long message, wide window", windowWidth: 1280,
                 message: "تم إرجاع الفاتورة بالكامل بنجاح وإعادة الكميات إلى المخزن وتسجيل المبلغ في الخزنة ".repeat(4),
                 expected: [480, 480]},
                {tag: "narrow window", windowWidth: 340, message: "تم إرجاع الفاتورة بالكامل بنجاح", expected: [300, 300]},
            ]
        }

        function test_dialogWidthStaysBetween320And480(data) {
            root.width = data.windowWidth
            Navigator.showDialog("SuccessDialog", {title: "نجاح", message: data.message})
            const card = root.findNamed(root.findNamed(frame, "routeLayer"), "dialogCard")
            verify(card.width >= data.expected[0], card.width)
            verify(card.width <= data.expected[1], card.width)
            compare(card.x + card.width / 2, root.width / 2)
        }

        function test_themeIsTakenWhenADialogOpens() {
            Navigator.showDialog("SuccessDialog", {title: "نجاح", message: "تم"})
            const layer = root.findNamed(frame, "routeLayer")
            const lightCard = root.findNamed(layer, "dialogCard")
            AppTheme.dark = true
            compare(lightCard.color, Qt.color("white"))
            Navigator.closeTopRoute()
            Navigator.showDialog("SuccessDialog", {title: "نجاح", message: "تم"})
            compare(root.findNamed(layer.children[layer.children.length - 1], "dialogCard").color, Qt.color("#1E293B"))
        }

        function test_sheetIsAtMost620WideAtTheBottomCentre_data() {
            return [
                {tag: "wide window", windowWidth: 1280, width: 620},
                {tag: "narrow window", windowWidth: 500, width: 500},
            ]
        }

        function test_sheetIsAtMost620WideAtTheBottomCentre(data) {
            root.width = data.windowWidth
            Navigator.showBottomSheet(root.sampleSheet)
            const sheet = root.findNamed(root.findNamed(frame, "routeLayer"), "sheetPanel")
            compare(sheet.width, data.width)
            compare(sheet.x, (data.windowWidth - data.width) / 2)
            tryVerify(() => sheet.y === root.height - sheet.height + AppTheme.sheetRadius)
        }

        function test_containerIndentsToItsMaximumWidth_data() {
            return [
                {tag: "1200 wide, at most 800", width: 1200, maxWidth: 800, indent: 200},
                {tag: "700 wide, at most 800", width: 700, maxWidth: 800, indent: 0},
                {tag: "exactly 800", width: 800, maxWidth: 800, indent: 0},
                {tag: "1300 wide, at most 1100", width: 1300, maxWidth: 1100, indent: 100},
            ]
        }

        function test_containerIndentsToItsMaximumWidth(data) {
            const container = createTemporaryObject(containerComponent, root, {width: data.width, height: 100,
                                                                                 maxWidth: data.maxWidth})
            const content = root.findNamed(container, "containerContent")
            const start = content.mapToItem(container, 0, 0).x
            compare(start, data.indent)
            compare(content.width, data.width - 2 * data.indent)
        }

        function test_reportPlaceholderTilesFollowTheWidth_data() {
            return [
                {tag: "649", windowWidth: 649, tiles: 2},
                {tag: "650", windowWidth: 650, tiles: 3},
                {tag: "1049", windowWidth: 1049, tiles: 3},
                {tag: "1050", windowWidth: 1050, tiles: 6},
            ]
        }

        function test_reportPlaceholderTilesFollowTheWidth(data) {
            const shimmer = createTemporaryObject(reportShimmerComponent, root, {width: 600,
                                                                                 windowWidth: data.windowWidth})
            compare(root.findNamed(shimmer, "reportTiles").count, data.tiles)
        }

        function test_listPlaceholderCardsAndColours() {
            const list = createTemporaryObject(listShimmerComponent, root, {width: 600})
            compare(list.implicitHeight, 32 + 6 * 100 + 5 * 12)
            compare(list.baseColor, Qt.color("#D1D5DB"))
            compare(list.highlightColor, Qt.color("#F3F4F6"))
            AppTheme.dark = true
            compare(list.baseColor, Qt.color("#1F2937"))
            compare(list.highlightColor, Qt.color("#374151"))
            list.itemCount = 0
            compare(list.implicitHeight, 0)
        }
    }

    TestCase {
        name: "FramePictures"
        when: windowShown

        function cleanup() {
            Navigator.closeAllSnackbars()
            Navigator.popToRoot()
            AppTheme.dark = false
            frame.homeSource = root.sampleHome
        }

        // Waits for the home screen's cross-fade and the entrance of what was opened last, then saves the picture.
        function save(what, dark) {
            tryCompare(root.findNamed(frame, "homeLayer"), "busy", false)
            const entering = {splash: "splashGroup", success_dialog: "dialogCard", product_confirmation: "dialogCard",
                              privacy_policy: "dialogCard", dialog_over_screen: "dialogCard",
                              snackbar: "snackbarBody"}[what]
            if (entering)
                tryCompare(root.findNamed(frame, entering), "opacity", 1)
            if (what === "bottom_sheet") {
                const sheet = root.findNamed(frame, "sheetPanel")
                tryVerify(() => sheet.y === root.height - sheet.height + AppTheme.sheetRadius)
            }
            // A frame is asked for and waited for: with nothing left to draw, none would come.
            root.Window.window.update()
            waitForRendering(root)
            const picture = grabImage(root)
            picture.save("screenshots/frame_" + what + "_" + (dark ? "dark" : "light") + ".png")
        }

        function test_pictures_data() {
            return [{tag: "light", dark: false}, {tag: "dark", dark: true}]
        }

        function test_pictures(data) {
            failOnWarning(/.?/)
            AppTheme.dark = data.dark

            frame.homeSource = "qrc:/Zelmora/presentation/frame/SplashView.qml"
            save("splash", data.dark)
            frame.homeSource = "qrc:/Zelmora/presentation/frame/LogoutView.qml"
            save("logout", data.dark)

            frame.homeSource = root.sampleHome
            tryCompare(root.findNamed(frame, "homeLayer"), "busy", false)
            Navigator.showDialog("SuccessDialog", {title: "نجاح", message: "تم إرجاع الفاتورة رقم 1024 بالكامل بنجاح"})
            save("success_dialog", data.dark)
            Navigator.closeTopRoute()
            Navigator.showDialog("ProductConfirmationDialog", {
                message: "المنتج \"أرز مصري 5 كجم\" موجود بالفعل في النظام.\nهل تريد تحديث بياناته وإضافته للفاتورة، أم تريد تغيير الاسم ليكون منتجاً جديداً؟"})
            save("product_confirmation", data.dark)
            Navigator.closeTopRoute()
            Navigator.showDialog("PrivacyPolicyDialog")
            save("privacy_policy", data.dark)
            Navigator.closeTopRoute()
            Navigator.pushScreen("ScreenPlaceholder", {name: "حساب المورد", closable: true})
            Navigator.showDialog("SuccessDialog", {title: "نجاح", message: "تم تسجيل الدفعة في حساب المورد"})
            save("dialog_over_screen", data.dark)
            Navigator.popToRoot()

            Navigator.showBottomSheet(root.sampleSheet)
            save("bottom_sheet", data.dark)
            Navigator.showSnackbar("تم الحفظ", "تم حفظ الفاتورة رقم 1024 بمبلغ 1,250.00", "success")
            save("snackbar", data.dark)
        }
    }
}
