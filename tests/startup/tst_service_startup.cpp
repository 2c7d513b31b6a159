/*
 * Drives initializeServices() with hand-made steps on a fixed clock and checks what reaches the
 * shared StartupState, the service registry and the log. The clock stands still until a test
 * advances it, and processEvents() or QTRY_VERIFY then lets the waiting coroutines resume. All
 * tests use the one process-wide StartupState, so init() sets it again before each of them.
 */
#include <QtTest>

#include "core/clock.h"
#include "core/errors.h"
#include "log_capture.h"
#include "presentation/frame/startup_state.h"
#include "startup/service_startup.h"

namespace {
const QString kSettingsStatus = QStringLiteral("تهيئة الإعدادات...");
const QString kDeviceStatus = QStringLiteral("التحقق من الجهاز...");
const QString kPrinterStatus = QStringLiteral("إعداد الطابعة...");

// Stand-ins for the services of the timed steps, each a type of its own so the process-wide registry keeps them apart.
class SlowSettings : public QObject {};
class FailingPrinter : public QObject {};

// A step that completes at once.
StartupStep instantStep(QString status, bool* ran = nullptr) {
  // The flag is captured as a pointer, so it must still exist when the step runs; null means the
  // test does not ask.
  return {status,
          [ran]() -> QCoro::Task<void> {
            if (ran) *ran = true;
            // Makes the lambda a coroutine, so it yields a finished task although it awaits
            // nothing.
            co_return;
          },
          [] {}};
}
}  // namespace

// The slow part of start-up on a fixed clock: budgets, fallbacks, the splash's minimum time and the final flags.
class ServiceStartupTest : public QObject {
  Q_OBJECT

 private:
  StartupState& state = StartupState::instance();

 private slots:
  // Sets both flags to the opposite of what a finished run leaves, so a check for ready or not
  // logging out cannot pass on the state of the test before.
  void init() {
    Clock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    state.setServicesReady(false);
    state.setLoggingOut(true);
    state.setLoadingStatus(StartupState::kPreparing);
  }
  void cleanup() { Clock::reset(); }

  // Counted from the first frame, which the steps may start a little after.
  void splashStaysAtLeastTwoSeconds_data() {
    QTest::addColumn<int>("framedBefore");
    QTest::newRow("from the start") << 0;
    QTest::newRow("from a frame before the start") << 300;
  }
  void splashStaysAtLeastTwoSeconds() {
    QFETCH(int, framedBefore);
    bool printerRan = false;
    // With 300, the first frame lies 300 ms before the fixed time, so 1700 ms of the two seconds
    // are left to wait.
    auto run = initializeServices({instantStep(kSettingsStatus), instantStep(kPrinterStatus, &printerRan)},
                                  Clock::now().addMSecs(-framedBefore));
    QCoreApplication::processEvents();
    // Both steps have ended without the clock moving; only the splash's minimum time holds
    // readiness back, and the last step's status stays shown.
    QVERIFY(printerRan);
    QCOMPARE(state.loadingStatus(), kPrinterStatus);

    // One millisecond short: for 300 this advances 1699, which makes 1999 since the frame. The
    // later advance by 1 reaches 2000.
    Clock::advance(1999 - framedBefore);
    // Two rounds, so that a continuation queued by the first also runs and a splash ending too
    // early would show.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(!state.servicesReady());
    Clock::advance(1);
    QTRY_VERIFY(state.servicesReady());
    QVERIFY(!state.isLoggingOut());
  }

  void overrunningStepMovesOnAtItsBudget() {
    LogCapture log;
    auto* settings = new SlowSettings;
    settings->setParent(this);
    // Registered before the run, and the fallback returns this same object, so the lookup after
    // the timeout must give exactly this instance.
    ServiceLocator::put(settings);
    bool settingsDone = false;
    bool deviceRan = false;
    auto slowInit = [settings, &settingsDone]() -> QCoro::Task<SlowSettings*> {
      // Longer than the step's ten-second budget. The coroutine resumes after the step was given
      // up and writes settingsDone by reference, so the test has to see it finish before
      // returning.
      co_await Clock::sleep(std::chrono::seconds(15));
      settingsDone = true;
      co_return settings;
    };
    auto run =
        initializeServices({initService<SlowSettings>(kSettingsStatus, slowInit, [settings] { return settings; }),
                            instantStep(kDeviceStatus, &deviceRan)});

    // One millisecond inside the budget: the first step still holds the status and the next has
    // not begun.
    Clock::advance(9999);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(state.loadingStatus(), kSettingsStatus);
    QVERIFY(!deviceRan);

    // Reaches 10000 ms. The splash's two seconds are long over, so readiness follows the device
    // step with no further advance.
    Clock::advance(1);
    QTRY_VERIFY(state.servicesReady());
    QVERIFY(deviceRan);
    QCOMPARE(state.loadingStatus(), kDeviceStatus);
    QCOMPARE(ServiceLocator::find<SlowSettings>(), settings);
    // The work still has 5 of its 15 seconds to sleep, so readiness did not wait for it.
    QVERIFY(!settingsDone);
    QCOMPARE(
        log.linesStartingWith("[ServiceStartup] TIMEOUT: " + kSettingsStatus + " - Bypassing with fallback.").size(),
        1);

    // The work goes on in the background and finishes on its own time.
    Clock::advance(5000);
    QTRY_VERIFY(settingsDone);
  }

  void failingStepRegistersAFreshInstance() {
    LogCapture log;
    // The unique_ptr destroys the instance as the exception leaves the coroutine, and the QPointer
    // then turns null instead of dangling.
    QPointer<FailingPrinter> built;
    auto failingInit = [&built]() -> QCoro::Task<FailingPrinter*> {
      auto instance = std::make_unique<FailingPrinter>();
      built = instance.get();
      // Suspends first, so the failure arrives on a later resume and not during the initial call.
      co_await Clock::sleep(std::chrono::milliseconds(10));
      throw AppError(QStringLiteral("printer service refused"));
    };
    auto run = initializeServices({initService<FailingPrinter>(kPrinterStatus, failingInit, [this] {
      auto* fallback = new FailingPrinter;
      fallback->setParent(this);
      return fallback;
    })});
    // One advance covers both the 10 ms before the failure and the splash's minimum time.
    Clock::advance(2000);
    QTRY_VERIFY(state.servicesReady());
    QVERIFY(ServiceLocator::isRegistered<FailingPrinter>());
    QVERIFY(ServiceLocator::find<FailingPrinter>() != built);
    QVERIFY(
        !log.linesStartingWith("[ServiceStartup] ERROR in " + kPrinterStatus + ": printer service refused").isEmpty());
  }

  void escapingErrorStillMarksTheServicesReady() {
    LogCapture log;
    bool printerRan = false;
    StartupStep backup{StartupState::kPreparing, []() -> QCoro::Task<void> {
                         throw AppError(QStringLiteral("backup service could not be built"));
                         // Not reached, but it makes the lambda a coroutine: the error is kept in
                         // the task and surfaces where that is awaited, not at the call.
                         co_return;
                       }};
    // The middle step throws by itself, without initService() around it, so the error ends the
    // sequence and the printer step does not run.
    auto run = initializeServices({instantStep(kSettingsStatus), backup, instantStep(kPrinterStatus, &printerRan)});
    // The clock is not advanced here: on this path readiness does not wait for the two seconds.
    QTRY_VERIFY(state.servicesReady());
    QVERIFY(!state.isLoggingOut());
    QVERIFY(!printerRan);
    QVERIFY(!log.linesStartingWith("[ServiceStartup] CRITICAL INITIALIZATION ERROR: backup service could not be built")
                 .isEmpty());
  }
};

QTEST_MAIN(ServiceStartupTest)
#include "tst_service_startup.moc"
