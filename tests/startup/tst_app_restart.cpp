#include <QPointer>
#include <QtTest>

#include "core/clock.h"
#include "core/errors.h"
#include "core/service_locator.h"
#include "log_capture.h"
#include "presentation/controllers/main_controller.h"
#include "presentation/controllers/screen_controllers.h"
#include "presentation/navigator.h"
#include "presentation/zelmora_app.h"
#include "root_window_fixture.h"
#include "startup/startup_state.h"

// The restart over the real root window: everything open over the root closes before the logout screen shows, the
// account signs out (or fails to), the screen controllers are renewed, and after the pause the login screen shows.
class AppRestartTest : public QObject {
  Q_OBJECT

 private:
  RootWindowFixture m_root;
  Navigator* m_navigator = nullptr;
  ZelmoraApp* m_app = nullptr;
  bool m_signOutFails = false;
  int m_signOuts = 0;
  bool m_signOutEnded = false;
  QString m_screenDuringSignOut;
  int m_routesDuringSignOut = -1;

  QCoro::Task<void> signOut() {
    ++m_signOuts;
    m_screenDuringSignOut = m_app->homeView();
    m_routesDuringSignOut = m_navigator->depth() + (m_navigator->hasSnackbar() ? 1 : 0);
    co_await Clock::sleep(std::chrono::milliseconds(50));
    m_signOutEnded = true;
    if (m_signOutFails) throw BackendError(QStringLiteral("the backend could not be reached"));
  }

 private slots:
  void initTestCase() {
    m_navigator = ServiceLocator::put(new Navigator(this));
    m_app = ServiceLocator::put(new ZelmoraApp(
        m_navigator, [this] { return signOut(); }, this));
    registerScreenControllers();
    StartupState::instance().setServicesReady(true);
    QVERIFY(m_root.open());
  }

  void init() {
    Clock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    m_signOuts = 0;
    m_signOutEnded = false;
    m_signOutFails = false;
    m_screenDuringSignOut.clear();
    m_routesDuringSignOut = -1;
  }
  void cleanup() { Clock::reset(); }

  void closesEverythingSignsOutAndRenewsTheControllers_data() {
    QTest::addColumn<bool>("signOutFails");
    QTest::newRow("signed out") << false;
    QTest::newRow("sign-out fails") << true;
  }

  void closesEverythingSignsOutAndRenewsTheControllers() {
    QFETCH(bool, signOutFails);
    m_signOutFails = signOutFails;
    LogCapture log;
    QPointer<MainController> before = ServiceLocator::find<MainController>();
    before->navigateTo(2);
    m_navigator->pushScreen(QStringLiteral("ScreenPlaceholder"));
    m_navigator->showBottomSheet(QStringLiteral("BottomSheet"));
    m_navigator->showDialog(QStringLiteral("SuccessDialog"), {{"title", "نجاح"}, {"message", "تم"}});
    m_navigator->showDialog(QStringLiteral("SuccessDialog"), {{"title", "تم"}, {"message", "تم الحفظ"}});
    m_navigator->showSnackbar(QStringLiteral("تم الحفظ"), QStringLiteral("تم حفظ الفاتورة رقم 1024"));
    QCOMPARE(m_navigator->depth(), 4);

    auto restart = m_app->restart();
    QCOMPARE(m_signOuts, 1);
    QCOMPARE(m_routesDuringSignOut, 0);
    QCOMPARE(m_screenDuringSignOut, QStringLiteral("LogoutView"));
    QVERIFY(StartupState::instance().isLoggingOut());
    QCOMPARE(m_app->logoutStatusLine(), QStringLiteral("جاري التطهير الأمني وتأمين الجلسة..."));

    Clock::advance(50);
    QTRY_VERIFY(!before);
    QVERIFY(!StartupState::instance().servicesReady());
    Clock::advance(299);
    QCoreApplication::processEvents();
    QVERIFY(!StartupState::instance().servicesReady());
    Clock::advance(1);
    QTRY_VERIFY(restart.isReady());
    QVERIFY(StartupState::instance().servicesReady());
    QVERIFY(!StartupState::instance().isLoggingOut());
    QCOMPARE(m_app->homeView(), QStringLiteral("LoginView"));
    QCOMPARE(ServiceLocator::find<MainController>()->currentIndex(), 0);
    QCOMPARE(log.linesStartingWith("[AppRestart] Logout error during restart:").size(), signOutFails ? 1 : 0);
    const QStringList warnings = m_root.takeWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
  }

  void aControllerNeverBuiltIsBuiltFreshAfterwards() {
    ServiceLocator::remove<MainController>();
    auto restart = m_app->restart();
    Clock::advance(50);
    QTRY_VERIFY(m_signOutEnded);
    Clock::advance(300);
    QTRY_VERIFY(restart.isReady());
    QVERIFY(ServiceLocator::isRegistered<MainController>());
    QCOMPARE(ServiceLocator::find<MainController>()->currentIndex(), 0);
  }

  // The administrator's notice stays on screen while the session ends: no logout screen, the services stay ready.
  void administratorSignOutKeepsTheServicesReady() {
    auto signOut = m_app->administratorSignOut();
    QCOMPARE(m_signOuts, 1);
    QVERIFY(StartupState::instance().isLoggingOut());
    QVERIFY(StartupState::instance().servicesReady());
    QVERIFY(m_screenDuringSignOut != QStringLiteral("LogoutView"));
    Clock::advance(50);
    QTRY_VERIFY(signOut.isReady());
    QVERIFY(!StartupState::instance().isLoggingOut());
    QVERIFY(StartupState::instance().servicesReady());
  }
};

QTEST_MAIN(AppRestartTest)
#include "tst_app_restart.moc"
