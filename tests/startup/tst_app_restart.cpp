/*
 * Runs the app's two session exits, the restart and the administrator's sign-out, and checks the
 * state between their steps as well as at the end. Both exits are given signOut() of this class,
 * which records what the frame showed at the moment it was called and then logs out through the
 * account service. A fixed clock holds the restart in its pause until the test advances it. The
 * navigator, app and window are built once and shared by the tests, so init() resets only the
 * recorded values.
 */
#include <QPointer>
#include <QtTest>

#include "auth_device.h"
#include "await_task.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/service_locator.h"
#include "log_capture.h"
#include "presentation/frame/main_controller.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/startup_state.h"
#include "presentation/frame/zelmora_app.h"
#include "root_window_fixture.h"
#include "startup/app_restart.h"
#include "startup/screen_controllers.h"

namespace {
const QString kPassword = QStringLiteral("secret-pass");
const QString kOwner = QStringLiteral("owner@shop.example");
const QString kOperator = QStringLiteral("operator@zelmora.example");
}  // namespace

// The restart over the real root window, signing out through the account service against the real local backend:
// everything open over the root closes before the logout screen shows, the account signs out (also when the
// backend is out of reach), the screen controllers are renewed, and after the pause the login screen shows.
class AppRestartTest : public QObject {
  Q_OBJECT

 private:
  BackendClientFixture m_fixture;
  std::unique_ptr<AuthDevice> m_device;
  RootWindowFixture m_root;
  // Both are created with this object as their parent and also registered with the ServiceLocator,
  // so these are plain pointers for use in the tests.
  Navigator* m_navigator = nullptr;
  ZelmoraApp* m_app = nullptr;
  bool m_signOutThrows = false;
  int m_signOuts = 0;
  bool m_signOutEnded = false;
  QString m_screenDuringSignOut;
  // -1 means no sign-out has begun, which keeps it apart from 0, nothing open.
  int m_routesDuringSignOut = -1;

  // The account's logout, as start-up hands it to the root view, noting what the screen showed when it began.
  QCoro::Task<void> signOut() {
    // A QCoro task runs at once up to its first suspension, so the lines before the co_await are
    // done inside the call that starts the exit. The tests rely on this when they read the
    // recorded values right after restart().
    ++m_signOuts;
    m_screenDuringSignOut = m_app->homeView();
    // The navigator's depth does not include the snackbar, so it is added to make 0 mean that
    // nothing at all is open.
    m_routesDuringSignOut = m_navigator->depth() + (m_navigator->hasSnackbar() ? 1 : 0);
    // Thrown inside a coroutine, the error is kept in the task and reaches whoever awaits it, not
    // the plain caller.
    if (m_signOutThrows) throw AppError(QStringLiteral("the sign-out could not start"));
    co_await m_device->auth->logout();
    m_signOutEnded = true;
  }

  // Also leaves one cached record and one pending operation behind, so that localDataEmpty() has
  // something to find if the sign-out does not clear them.
  void signIn(const QString& email) {
    QCOMPARE(awaitTask(m_device->auth->login(email, kPassword)), std::nullopt);
    QVERIFY(m_device->auth->isLoggedIn());
    awaitTask(m_device->localDb->cacheRecords("products", {QJsonObject{{"id", "p-1"}, {"name", "أرز"}}}));
    awaitTask(m_device->localDb->enqueueOperation("products", "upsert", "p-1", QJsonObject{{"id", "p-1"}}));
  }

  bool localDataEmpty() {
    return awaitTask(m_device->localDb->getAllCachedRecords("products")).isEmpty() &&
           awaitTask(m_device->localDb->getPendingCount()) == 0;
  }

 private slots:
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    m_fixture.backend.signUp(kOwner, kPassword);
    m_fixture.backend.signUp(kOperator, kPassword);
    QVERIFY(m_fixture.backend.makeAdmin(kOperator));
    m_device = std::make_unique<AuthDevice>(m_fixture);
    m_device->start();

    m_navigator = ServiceLocator::put(new Navigator(this));
    // The navigator must exist first, since sessionExits() takes it. Both callbacks lead to the
    // same signOut(), so m_signOuts counts whichever exit was used.
    m_app =
        ServiceLocator::put(new ZelmoraApp(sessionExits(
                                               m_navigator, [this] { return signOut(); }, [this] { return signOut(); }),
                                           this));
    m_app->watch(m_device->auth.get(), nullptr, nullptr);
    registerScreenControllers();
    // Set by hand, as no start-up sequence runs in this test.
    StartupState::instance().setServicesReady(true);
    QVERIFY(m_root.open());
  }

  void cleanupTestCase() { m_device.reset(); }

  void init() {
    m_signOuts = 0;
    m_signOutEnded = false;
    m_signOutThrows = false;
    m_screenDuringSignOut.clear();
    m_routesDuringSignOut = -1;
  }

  void closesEverythingSignsOutAndRenewsTheControllers_data() {
    QTest::addColumn<bool>("backendInReach");
    QTest::newRow("backend in reach") << true;
    QTest::newRow("backend out of reach") << false;
  }

  void closesEverythingSignsOutAndRenewsTheControllers() {
    QFETCH(bool, backendInReach);
    signIn(kOwner);
    QCOMPARE(m_app->homeView(), QStringLiteral("SetupStoreView"));
    // Stopped only after signIn(), which needs the backend to answer.
    if (!backendInReach) m_fixture.backend.stopServer();
    // A failing QCOMPARE or QVERIFY returns from the test at once; the guard still brings the
    // backend back for the tests that follow.
    auto restartBackend = qScopeGuard([&] {
      if (!backendInReach) QVERIFY(m_fixture.backend.restartServer({}));
    });
    LogCapture log;
    // A QPointer becomes null when its object is deleted, which is how the test sees that the
    // controller was replaced and not merely reset.
    QPointer<MainController> before = ServiceLocator::find<MainController>();
    // Moves off the first tab, so that index 0 at the end can only belong to a fresh controller.
    before->navigateTo(2);
    m_navigator->pushScreen(QStringLiteral("ScreenPlaceholder"));
    m_navigator->showBottomSheet(QStringLiteral("BottomSheet"));
    m_navigator->showDialog(QStringLiteral("SuccessDialog"), {{"title", "نجاح"}, {"message", "تم"}});
    m_navigator->showDialog(QStringLiteral("SuccessDialog"), {{"title", "تم"}, {"message", "تم الحفظ"}});
    m_navigator->showSnackbar(QStringLiteral("تم الحفظ"), QStringLiteral("تم حفظ الفاتورة رقم 1024"));
    // One screen, one bottom sheet and two dialogs make 4; the snackbar is not counted.
    QCOMPARE(m_navigator->depth(), 4);

    // Fixed before the restart begins, so its pause ends only through the Clock::advance() calls
    // below, however slow the machine is.
    Clock::setFixed(QDateTime::currentDateTime());
    auto restart = m_app->restart();
    // Checked without waiting: closing the routes, showing the logout screen and starting the
    // sign-out all happen before restart() first suspends.
    QCOMPARE(m_signOuts, 1);
    QCOMPARE(m_routesDuringSignOut, 0);
    QCOMPARE(m_screenDuringSignOut, QStringLiteral("LogoutView"));
    QVERIFY(StartupState::instance().isLoggingOut());
    QCOMPARE(m_app->logoutStatusLine(), QStringLiteral("جاري التطهير الأمني وتأمين الجلسة..."));

    // The logout itself takes real time, so these two wait with the event loop running; the old
    // controller goes while the logout screen still shows.
    QTRY_VERIFY(m_signOutEnded);
    QTRY_VERIFY(!before);
    QVERIFY(!StartupState::instance().servicesReady());
    QCOMPARE(m_app->homeView(), QStringLiteral("LogoutView"));
    // The pause is 300 ms: at 299 the services are still not ready even after events are
    // processed, and one more millisecond lets the restart finish.
    Clock::advance(299);
    QCoreApplication::processEvents();
    QVERIFY(!StartupState::instance().servicesReady());
    Clock::advance(1);
    QTRY_VERIFY(restart.isReady());
    Clock::reset();

    QVERIFY(StartupState::instance().servicesReady());
    QVERIFY(!StartupState::instance().isLoggingOut());
    QCOMPARE(m_app->homeView(), QStringLiteral("LoginView"));
    QVERIFY(!m_device->auth->isLoggedIn());
    QVERIFY(m_device->auth->profile().isEmpty());
    QVERIFY(!m_device->client->auth()->session());
    QVERIFY(localDataEmpty());
    QCOMPARE(ServiceLocator::find<MainController>()->currentIndex(), 0);
    // No line is logged in either row, so signing out with the backend out of reach does not count
    // as a failed logout.
    QVERIFY(log.linesStartingWith("[AppRestart]").isEmpty());
    const QStringList warnings = m_root.takeWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
  }

  // A sign-out that fails outright is logged, and the sequence still renews the controllers and hands back.
  void aFailingSignOutStillEndsTheRestart() {
    m_signOutThrows = true;
    LogCapture log;
    QPointer<MainController> before = ServiceLocator::find<MainController>();
    Clock::setFixed(QDateTime::currentDateTime());
    auto restart = m_app->restart();
    // The sign-out fails without ever suspending, so the controllers are already renewed when
    // restart() returns and no wait is needed.
    QVERIFY(!before);
    Clock::advance(300);
    QTRY_VERIFY(restart.isReady());
    Clock::reset();
    QVERIFY(StartupState::instance().servicesReady());
    QVERIFY(!StartupState::instance().isLoggingOut());
    QCOMPARE(log.linesStartingWith("[AppRestart] Logout error during restart: the sign-out could not start").size(), 1);
  }

  void aControllerNeverBuiltIsBuiltFreshAfterwards() {
    // The restart now finds no controller to delete, and it must still leave one registered at
    // index 0.
    ServiceLocator::remove<MainController>();
    Clock::setFixed(QDateTime::currentDateTime());
    auto restart = m_app->restart();
    QTRY_VERIFY(m_signOutEnded);
    Clock::advance(300);
    QTRY_VERIFY(restart.isReady());
    Clock::reset();
    QVERIFY(ServiceLocator::isRegistered<MainController>());
    QCOMPARE(ServiceLocator::find<MainController>()->currentIndex(), 0);
  }

  // The administrator's notice stays on screen while the session ends: no logout screen, the services stay ready;
  // the login screen follows.
  void administratorSignOutKeepsTheServicesReady() {
    signIn(kOperator);
    QCOMPARE(m_app->homeView(), QStringLiteral("AdminAccessNoticeView"));
    // The clock is left running here, because this exit is checked without any pause to hold.
    auto signOut = m_app->administratorSignOut();
    QCOMPARE(m_signOuts, 1);
    QCOMPARE(m_screenDuringSignOut, QStringLiteral("AdminAccessNoticeView"));
    // Logging out while the services stay ready is what sets this exit apart: a restart has them
    // not ready until its pause is over.
    QVERIFY(StartupState::instance().isLoggingOut());
    QVERIFY(StartupState::instance().servicesReady());
    QTRY_VERIFY(signOut.isReady());
    QVERIFY(!StartupState::instance().isLoggingOut());
    QVERIFY(StartupState::instance().servicesReady());
    QVERIFY(!m_device->auth->isLoggedIn());
    QCOMPARE(m_app->homeView(), QStringLiteral("LoginView"));
  }
};

// The root window needs a GUI application, unlike the update tests.
QTEST_MAIN(AppRestartTest)
#include "tst_app_restart.moc"
