/*
 * Loads the root window, gives initializeServicesAfterFirstFrame() a single counting step and lets
 * more frames swap, to check that the step runs exactly once. The clock is fixed, so the splash's
 * minimum time ends only when the test advances it.
 */
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest>

#include "core/clock.h"
#include "presentation/frame/root_window.h"
#include "presentation/frame/startup_state.h"
#include "root_window_fixture.h"
#include "startup/application_startup.h"

// The slow part of start-up waits for the root window's first frame and then runs once, however many frames the
// render thread swaps before it starts.
class StartupAfterFirstFrameTest : public QObject {
  Q_OBJECT

 private slots:
  void runsOnceAfterTheFirstFrame() {
    Clock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    RootWindowFixture::keepGlDriverLoaded();
    prepareAppearance();
    QQmlApplicationEngine engine;
    QVERIFY(loadRootWindow(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());

    int runs = 0;
    StartupStep step{QStringLiteral("تهيئة الإعدادات..."),
                     [&runs]() -> QCoro::Task<void> {
                       ++runs;
                       co_return;
                     },
                     [] {}};
    initializeServicesAfterFirstFrame(window, {step});
    // The call only sets up the wait; the step needs the event loop to turn first.
    QCOMPARE(runs, 0);

    const FrameCounter swapped(window);
    QTRY_VERIFY(runs > 0);
    // Each round asks for an update and waits until the swap count has grown, so three further
    // frames really happen.
    for (int i = 0; i < 3; ++i) {
      const int seen = swapped.frames();
      window->requestUpdate();
      QTRY_VERIFY(swapped.frames() > seen);
    }
    // Delivers what those frames may have queued, so a second run would be counted before the
    // comparison.
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
    Clock::advance(2000);
    QTRY_VERIFY(StartupState::instance().servicesReady());
    Clock::reset();
  }
};

QTEST_MAIN(StartupAfterFirstFrameTest)
#include "tst_startup_after_first_frame.moc"
