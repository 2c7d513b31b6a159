import QtQuick
import QtQuick.Controls.Material
import QtTest
import Zelmora
import ZelmoraTest

// The first screens a shop owner meets, through their QML against the real local backend, in the order a new shop
// meets them: the introduction, signing up, signing in by phone number with the offer of the device's check, the
// store setup, a forgotten password whose mailed link reaches the running program through a second start, the new
// password, and a platform administrator's notice. Pictures of every screen, light and dark, are saved under
// screenshots/.
Item {
    id: root
    width: 1280
    height: 800

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Material.theme: ZelmoraApp.darkMode ? Material.Dark : Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary

    Binding {
        target: AppTheme
        property: "dark"
        value: ZelmoraApp.darkMode
    }

    AppFrame {
        id: frame
        anchors.fill: parent
        homeSource: ZelmoraApp.homeUrl
    }

    readonly property string password: "secret-pass"
    readonly property string newPassword: "renewed-pass"

    TestCase {
        id: test
        name: "AccountScreens"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
        }

        function cleanup() {
            Fixture.setDark(false)
        }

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

        function home() { return findNamed(frame, "homeLayer") }
        function routes() { return findNamed(frame, "routeLayer") }
        function named(name) {
            const found = findNamed(home().currentItem, name)
            verify(found, "no " + name + " on " + ZelmoraApp.homeView)
            return found
        }
        function topRoute() {
            const layer = routes()
            for (let i = layer.children.length - 1; i >= 0; --i) {
                if (layer.children[i].visible)
                    return layer.children[i]
            }
            return null
        }

        function waitForHome(view) {
            tryCompare(ZelmoraApp, "homeView", view, 15000)
            tryCompare(home(), "busy", false)
            tryVerify(() => home().currentItem !== null)
        }

        // The text of the message showing now, after waiting for it.
        function snackbarText() {
            tryVerify(() => findNamed(frame, "snackbarMessage") !== null, 15000)
            return findNamed(frame, "snackbarTitle").text + " | " + findNamed(frame, "snackbarMessage").text
        }
        function dismissSnackbars() {
            Navigator.closeAllSnackbars()
            tryVerify(() => findNamed(frame, "snackbarBody") === null)
        }

        // Keys reach the window only while it is the focus window, and another test's window on the display can take
        // the focus at any moment: the window asks for it until it has it, and the keys follow with no event handled
        // in between.
        function takeFocus() {
            const window = frame.Window.window
            tryVerify(() => {
                if (!window.active)
                    window.requestActivate()
                return window.active
            })
        }
        // Types as the keyboard does (the characters of e-mail addresses, numbers and passwords).
        function typeInto(field, text) {
            mouseClick(field.input)
            takeFocus()
            field.input.selectAll()
            keyClick(Qt.Key_Backspace)
            for (const character of text)
                keyClick(character)
            compare(field.input.text, text)
        }
        // Arabic entries are put in place as an input method puts them.
        function enter(field, text) {
            field.input.text = text
            field.edited()
        }

        function save(name) {
            // A frame is asked for and waited for: with nothing left to draw, none would come.
            root.Window.window.update()
            waitForRendering(root)
            const picture = grabImage(root)
            picture.save("screenshots/account_" + name + "_" + (AppTheme.dark ? "dark" : "light") + ".png")
        }
        // The screen under everything in both looks.
        function pictureOfHome(name) {
            for (const dark of [false, true]) {
                Fixture.setDark(dark)
                wait(50)
                save(name)
            }
            Fixture.setDark(false)
        }
        // A dialog or sheet takes the look it opens in, so it is opened once per look.
        function pictureOfRoute(name, view, properties) {
            for (const dark of [false, true]) {
                Fixture.setDark(dark)
                if (view === "QuickLoginSheet")
                    Navigator.showBottomSheet(view, properties)
                else
                    Navigator.showDialog(view, properties)
                const route = topRoute()
                if (view === "QuickLoginSheet") {
                    const sheet = findNamed(route, "sheetPanel")
                    tryVerify(() => sheet.y === root.height - sheet.height + AppTheme.sheetRadius)
                } else {
                    tryCompare(findNamed(route, "dialogCard"), "opacity", 1)
                }
                save(name)
                Navigator.closeTopRoute()
            }
            Fixture.setDark(false)
        }

        function test_1_introductionEndsTheFirstRun() {
            verify(Fixture.isFirstRun)
            verify(!Fixture.updateCardDismissed)
            waitForHome("OnboardingView")
            const pages = named("pages")
            const next = named("nextButton")
            compare(next.text, "التالي")
            tryCompare(named("pageIcon"), "opacity", 1)
            pictureOfHome("onboarding_first_page")

            mouseClick(named("skipButton"))
            tryCompare(pages, "currentIndex", 3)
            compare(next.text, "ابدأ الآن 🚀")
            verify(findNamed(home().currentItem, "skipButton") === null)
            verify(Fixture.isFirstRun)  // only the last page's button ends it
            tryVerify(() => !pages.moving && pages.contentX === pages.currentItem.x)
            tryCompare(findNamed(pages.currentItem, "pageIcon"), "opacity", 1)
            pictureOfHome("onboarding_sign_in_methods")

            // Swiping back (the pages run right to left) brings back "تخطي" and "التالي".
            // Past half a page, so that the page changes by the drag alone however slowly the events come.
            mouseDrag(pages, pages.width * 0.8, pages.height / 2, -pages.width * 0.6, 0)
            tryCompare(pages, "currentIndex", 2)
            compare(next.text, "التالي")
            verify(named("skipButton").visible)

            mouseClick(next)
            tryCompare(pages, "currentIndex", 3)
            mouseClick(next)
            tryCompare(Fixture, "isFirstRun", false)
            // A brand-new install is not greeted by the news of the build it was installed with.
            verify(Fixture.updateCardDismissed)
            waitForHome("LoginView")
        }

        function test_2_signUpTellsWhatIsMissingAndSignsTheNewOwnerIn() {
            waitForHome("LoginView")
            verify(named("forgotButton").visible)
            verify(findNamed(home().currentItem, "biometricButton") === null)
            // Laid out right to left like every entry: the icon at the start (the right), the eye at the end.
            for (const name of ["identifierField", "passwordField"]) {
                const field = named(name)
                const icon = findNamed(field, "fieldIcon")
                verify(icon.mapToItem(field, 0, 0).x > field.width / 2, name)
            }
            const eye = findNamed(named("passwordField"), "eyeButton")
            verify(eye.mapToItem(named("passwordField"), 0, 0).x < named("passwordField").width / 2)
            pictureOfHome("login")

            mouseClick(named("submitButton"))
            compare(snackbarText(), "خطأ | يرجى إكمال جميع الحقول")
            save("login_error")
            dismissSnackbars()

            mouseClick(named("modeButton"))
            compare(named("title").text, "إنشاء حساب جديد")
            verify(findNamed(home().currentItem, "forgotButton") === null)
            typeInto(named("identifierField"), " owner@shop.example ")
            typeInto(named("passwordField"), root.password)
            typeInto(named("confirmField"), root.password + "x")
            mouseClick(named("submitButton"))
            compare(snackbarText(), "خطأ | يرجى إدخال رقم هاتف الواتساب")
            dismissSnackbars()
            typeInto(named("phoneField"), "01012345678")
            mouseClick(named("submitButton"))
            compare(snackbarText(), "خطأ | كلمتا المرور غير متطابقتين")
            dismissSnackbars()

            // The eye of one entry shows that entry only.
            mouseClick(findNamed(named("confirmField"), "eyeButton"))
            compare(named("confirmField").input.echoMode, TextInput.Normal)
            compare(named("passwordField").input.echoMode, TextInput.Password)
            pictureOfHome("sign_up")

            // In a window 768 px high the card scrolls down to its last button.
            root.height = 768
            const scroller = named("loginScroller")
            const last = named("modeButton")
            mouseWheel(scroller, scroller.width / 2, scroller.height / 2, 0, -2400)
            tryVerify(() => scroller.atYEnd)
            verify(last.mapToItem(root, 0, 0).y + last.height <= root.height)
            root.height = 800

            typeInto(named("confirmField"), root.password)
            mouseClick(named("submitButton"))
            // The backend confirms accounts at once: nothing to wait for, the new owner is signed in.
            tryCompare(Fixture, "isLoggedIn", true, 15000)
            waitForHome("SetupStoreView")
            Fixture.signOut()
            waitForHome("LoginView")
        }

        function test_3_signInByPhoneOffersTheDeviceCheck() {
            waitForHome("LoginView")
            typeInto(named("identifierField"), "01012345678")
            typeInto(named("passwordField"), root.password)
            takeFocus()
            keyClick(Qt.Key_Return)  // Enter in the password entry signs in
            tryCompare(Fixture, "isLoggedIn", true, 15000)

            // The offer stands over the next screen, the store setup of a new owner.
            tryVerify(() => Navigator.isBottomSheetOpen, 15000)
            waitForHome("SetupStoreView")
            const sheet = topRoute()
            tryVerify(() => findNamed(sheet, "sheetPanel").y === root.height - findNamed(sheet, "sheetPanel").height + AppTheme.sheetRadius)
            save("quick_login_offer_over_setup")
            mouseClick(findNamed(sheet, "enableButton"))
            tryCompare(Fixture, "biometricEnabled", true)
            compare(Fixture.biometricPrompts, ["قم بتأكيد هويتك لتفعيل البصمة"])
            compare(snackbarText(), "تم التفعيل | تم تفعيل الدخول بالبصمة بنجاح")
            dismissSnackbars()
            pictureOfRoute("quick_login_offer", "QuickLoginSheet", {})
        }

        function test_4_storeSetupCompletesTheProfile() {
            waitForHome("SetupStoreView")
            // The number given at sign-up, in its local form.
            compare(named("phoneField").input.text, "0101 234 5678")
            pictureOfHome("store_setup")

            mouseClick(named("signOutButton"))
            tryVerify(() => Navigator.isDialogOpen)
            tryCompare(findNamed(topRoute(), "dialogCard"), "opacity", 1)
            save("sign_out_question")
            mouseClick(findNamed(topRoute(), "cancelButton"))
            tryVerify(() => !Navigator.isDialogOpen)
            verify(Fixture.isLoggedIn)
            pictureOfRoute("sign_out_question", "ConfirmDialog", {title: "تسجيل الخروج",
                           message: "هل ترغب في تسجيل الخروج والعودة لشاشة الدخول؟", confirmText: "تسجيل خروج",
                           destructive: true})

            mouseClick(named("submitButton"))
            compare(snackbarText(), "تنبيه | يرجى إدخال اسمك أو اسم المالك")
            dismissSnackbars()
            enter(named("fullNameField"), "محمد أحمد")
            enter(named("shopNameField"), "متجر السعادة للملابس")
            mouseClick(named("submitButton"))
            waitForHome("MainView")
            compare(snackbarText(), "مرحباً بك! 🎉 | تم إعداد متجرك بنجاح، نتمنى لك تجارة رابحة!")
            save("store_ready")
            dismissSnackbars()
            compare(Fixture.warehousesOf("owner@shop.example"), "1 1")
        }

        function test_5_aForgottenPasswordIsResetThroughTheMailedLink() {
            Fixture.signOut()
            waitForHome("LoginView")
            typeInto(named("identifierField"), "01012345678")
            mouseClick(named("forgotButton"))
            compare(snackbarText(), "تم إرسال الرابط | تم إرسال رابط إعادة تعيين كلمة المرور إلى البريد الإلكتروني: ow***r@shop.example")
            dismissSnackbars()

            // The mail's link opens the program again, which hands it to this one and ends.
            const link = Fixture.mailLink("recovery", "owner@shop.example")
            verify(link.startsWith("zelmora://login-callback?code="), link)
            verify(Fixture.startAgainWith(link))
            waitForHome("ResetPasswordView")
            pictureOfHome("reset_password")

            typeInto(named("newPasswordField"), root.newPassword)
            typeInto(named("confirmPasswordField"), root.newPassword + " ")
            mouseClick(named("updateButton"))
            compare(snackbarText(), "خطأ | كلمتا السر غير متطابقتين")
            dismissSnackbars()
            // One eye shows both entries.
            mouseClick(findNamed(named("newPasswordField"), "eyeButton"))
            compare(named("confirmPasswordField").input.echoMode, TextInput.Normal)
            save("reset_password_shown")
            typeInto(named("confirmPasswordField"), root.newPassword)
            mouseClick(named("updateButton"))
            waitForHome("LoginView")
            compare(snackbarText(), "تم بنجاح | تم تحديث كلمة السر بنجاح! يرجى تسجيل الدخول بكلمة السر الجديدة.")
            save("password_renewed")
            dismissSnackbars()
            verify(!Fixture.isLoggedIn)
        }

        function test_6_theNewPasswordSignsIn() {
            waitForHome("LoginView")
            typeInto(named("identifierField"), "owner@shop.example")
            typeInto(named("passwordField"), root.password)
            mouseClick(named("submitButton"))
            compare(snackbarText(), "خطأ | بيانات الدخول غير صحيحة")
            dismissSnackbars()
            typeInto(named("passwordField"), root.newPassword)
            mouseClick(named("submitButton"))
            tryCompare(Fixture, "isLoggedIn", true, 15000)
            waitForHome("MainView")
            // Signing out dropped the device's check, so it is offered again; not now.
            tryVerify(() => Navigator.isBottomSheetOpen, 15000)
            mouseClick(findNamed(topRoute(), "notNowButton"))
            tryVerify(() => !Navigator.isBottomSheetOpen)
            verify(!Fixture.biometricEnabled)
        }

        function test_7_anAdministratorSeesOnlyTheNotice() {
            Fixture.signOut()
            Fixture.createAccount("admin@zelmora.example", root.password, true)
            waitForHome("LoginView")
            typeInto(named("identifierField"), "admin@zelmora.example")
            typeInto(named("passwordField"), root.password)
            mouseClick(named("submitButton"))
            waitForHome("AdminAccessNoticeView")
            tryVerify(() => Navigator.isBottomSheetOpen, 15000)
            mouseClick(findNamed(topRoute(), "notNowButton"))
            tryVerify(() => !Navigator.isBottomSheetOpen)
            pictureOfHome("administrator_notice")

            mouseClick(named("logoutButton"))
            waitForHome("LoginView")
            verify(!Fixture.isLoggedIn)
        }
    }
}
