/*
 * Runs three functions over tables of cases: the choice of a screen from a HomeInputs, the screen
 * that may be made ahead of its turn, and the line shown while signing out. A slot ending in
 * `_data` fills the table, and Qt Test runs the slot of the same name once per row. The rows for
 * the first two start from ready() or signedIn() and change a few flags, so a row shows which flag
 * wins over the rest. The test object keeps no state between rows.
 */
#include <QtTest>

#include "presentation/frame/home_screen.h"

// QTest::addColumn and QFETCH carry values through QVariant, which needs both types known to the
// meta-type system.
Q_DECLARE_METATYPE(HomeInputs)
Q_DECLARE_METATYPE(HomeScreen)

namespace {
HomeInputs ready() {
  HomeInputs inputs;
  inputs.servicesReady = true;
  return inputs;
}
// Builds on ready(), so a row that wants the services not ready has to set that flag back itself.
HomeInputs signedIn(QJsonObject profile) {
  HomeInputs inputs = ready();
  inputs.isLoggedIn = true;
  inputs.profile = std::move(profile);
  return inputs;
}
// Holds both a shop name and a phone, which an owner needs to reach the main view; the owner rows
// below spoil one of the two at a time.
const QJsonObject kStore{{"shop_name", "سوبر ماركت النور"}, {"phone", "01012345678"}};
}  // namespace

// The choice of the screen under everything else, rule by rule.
class HomeScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void choosesTheFirstRuleThatApplies_data() {
    QTest::addColumn<HomeInputs>("inputs");
    QTest::addColumn<HomeScreen>("screen");

    // Session and store are complete here, so the splash can come from nothing but servicesReady
    // being false.
    HomeInputs starting = signedIn(kStore);
    starting.servicesReady = false;
    QTest::newRow("starting, even with a session") << starting << HomeScreen::Splash;
    // Copied from `starting`, so servicesReady is still false: this row also proves that signing
    // out is decided before the wait for the services.
    HomeInputs loggingOut = starting;
    loggingOut.isLoggingOut = true;
    QTest::newRow("signing out") << loggingOut << HomeScreen::Logout;

    HomeInputs recovery = signedIn(kStore);
    recovery.isPasswordRecovery = true;
    recovery.isFirstRun = true;
    QTest::newRow("recovery beats first run and session") << recovery << HomeScreen::ResetPassword;
    HomeInputs loadingStore = signedIn(kStore);
    loadingStore.isLoadingStore = true;
    QTest::newRow("a store signed in, its first pull running") << loadingStore << HomeScreen::Splash;
    // The loading flag without a session must not hold the splash, or a sign-out during the first
    // pull would leave the user there instead of at the login.
    HomeInputs loadingAfterSignOut = ready();
    loadingAfterSignOut.isLoadingStore = true;
    QTest::newRow("the first pull ending after the sign-out") << loadingAfterSignOut << HomeScreen::Login;
    HomeInputs firstRun = signedIn(kStore);
    firstRun.isFirstRun = true;
    QTest::newRow("first run beats a restored session") << firstRun << HomeScreen::Onboarding;

    QTest::newRow("nobody signed in") << ready() << HomeScreen::Login;
    // The profile is empty, which for an ordinary user means the splash (see the row on the
    // profile still being read). The administrator's rule therefore has to come before the look at
    // the profile.
    HomeInputs admin = signedIn({});
    admin.isAdmin = true;
    QTest::newRow("administrator without a store") << admin << HomeScreen::AdminNotice;
    HomeInputs adminWithStore = signedIn(kStore);
    adminWithStore.isAdmin = true;
    QTest::newRow("administrator with a store") << adminWithStore << HomeScreen::AdminNotice;
    // An owner with this same profile is sent to set up the store; isEmployee alone makes the
    // difference.
    HomeInputs staff = signedIn({{"phone", "01012345678"}});
    staff.isEmployee = true;
    QTest::newRow("staff without a shop name") << staff << HomeScreen::Main;
    QTest::newRow("owner with shop and phone") << signedIn(kStore) << HomeScreen::Main;
    // QJsonValue::toString() gives an empty text for a number, so a phone stored as 1012345678
    // would look missing if it were read that way.
    QTest::newRow("owner with a number as phone")
        << signedIn({{"shop_name", "النور"}, {"phone", 1012345678}}) << HomeScreen::Main;
    QTest::newRow("owner whose phone is blanks")
        << signedIn({{"shop_name", "النور"}, {"phone", "   "}}) << HomeScreen::SetupStore;
    QTest::newRow("owner whose phone is null")
        << signedIn({{"shop_name", "النور"}, {"phone", QJsonValue::Null}}) << HomeScreen::SetupStore;
    QTest::newRow("owner without a shop name") << signedIn({{"phone", "01012345678"}}) << HomeScreen::SetupStore;
    QTest::newRow("signed in, the profile still being read") << signedIn({}) << HomeScreen::Splash;
    // A profile that is not empty counts as read, even without shop fields, so it leads to the
    // store setup and not to an endless splash.
    QTest::newRow("signed in, the profile read failed with nothing kept")
        << signedIn({{"error", "offline"}, {"role", "user"}}) << HomeScreen::SetupStore;
  }

  void choosesTheFirstRuleThatApplies() {
    QFETCH(HomeInputs, inputs);
    QFETCH(HomeScreen, screen);
    // Compared as view names, so a failing row prints two readable texts.
    QCOMPARE(homeScreenView(selectHomeScreen(inputs)), homeScreenView(screen));
  }

  // Only the main view is made behind the splash, and only once nothing but the splash's least time holds it back.
  void upcomingIsTheMainViewOnceTheStepsHaveRun_data() {
    QTest::addColumn<HomeInputs>("inputs");
    QTest::addColumn<QString>("upcoming");

    // The one state that allows a view ahead of time: the steps are done but servicesReady is
    // still false. The rows below copy it and change what should matter, so a new condition needs
    // its own copy here.
    HomeInputs waiting = signedIn(kStore);
    waiting.servicesReady = false;
    waiting.stepsDone = true;
    QTest::newRow("owner with a store, the splash waiting out its time") << waiting << "MainView";
    HomeInputs staff = waiting;
    staff.profile = {{"phone", "01012345678"}};
    staff.isEmployee = true;
    QTest::newRow("staff, the splash waiting out its time") << staff << "MainView";
    HomeInputs stepsRunning = waiting;
    stepsRunning.stepsDone = false;
    QTest::newRow("the steps still running") << stepsRunning << "";
    HomeInputs shown = waiting;
    shown.servicesReady = true;
    QTest::newRow("the main view already chosen") << shown << "";
    HomeInputs profileRead = waiting;
    profileRead.profile = {};
    QTest::newRow("the profile still being read") << profileRead << "";
    HomeInputs noStore = waiting;
    noStore.profile = {{"phone", "01012345678"}};
    QTest::newRow("the store not set up") << noStore << "";
    HomeInputs nobody = waiting;
    nobody.isLoggedIn = false;
    QTest::newRow("nobody signed in") << nobody << "";
    HomeInputs firstRun = waiting;
    firstRun.isFirstRun = true;
    QTest::newRow("the first run") << firstRun << "";
    HomeInputs loggingOut = waiting;
    loggingOut.isLoggingOut = true;
    QTest::newRow("signing out") << loggingOut << "";
  }

  void upcomingIsTheMainViewOnceTheStepsHaveRun() {
    QFETCH(HomeInputs, inputs);
    QFETCH(QString, upcoming);
    // An empty optional becomes an empty text, which lets one string column hold both outcomes.
    const std::optional<HomeScreen> screen = upcomingHomeScreen(inputs);
    QCOMPARE(screen ? homeScreenView(*screen) : QString(), upcoming);
  }

  void logoutLineNamesWhatIsBeingClosed_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("line");
    QTest::newRow("settings step") << "تهيئة الإعدادات..."
                                   << "تطهير الإعدادات المؤقتة...";
    QTest::newRow("device step") << "التحقق من الجهاز..."
                                 << "إلغاء ترخيص الجلسة على الجهاز...";
    QTest::newRow("account step") << "التحقق من الهوية..."
                                  << "إغلاق الجلسة وتشفير المفاتيح...";
    QTest::newRow("printer step") << "إعداد الطابعة..."
                                  << "إغلاق اتصالات الأجهزة الملحقة...";
    // The status of the restart is already worded for a sign-out and comes back unchanged, unlike
    // the startup steps above, whose texts are exchanged.
    QTest::newRow("restart") << "جاري التطهير الأمني وتأمين الجلسة..."
                             << "جاري التطهير الأمني وتأمين الجلسة...";
    QTest::newRow("initial status") << "جاري التحضير..."
                                    << "جاري إغلاق الجلسة بأمان...";
  }

  void logoutLineNamesWhatIsBeingClosed() {
    QFETCH(QString, status);
    QFETCH(QString, line);
    QCOMPARE(logoutStatusLine(status), line);
  }
};

QTEST_MAIN(HomeScreenTest)
#include "tst_home_screen.moc"
