/*
 * Sets the clock to a fixed instant before each test, moves it by hand and checks which callbacks
 * and sleeping coroutines have run once the event loop had its turn.
 */
#include <QtTest>

#include "await_task.h"
#include "core/clock.h"

// Timers on a fixed clock fire only when the clock is moved past them, earliest first, from the event loop.
class ClockTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { Clock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(9, 0))); }
  void cleanup() { Clock::reset(); }

  void timersFireWhenTheClockReachesThem() {
    QStringList fired;
    QObject context;
    Clock::singleShot(std::chrono::seconds(10), &context, [&] { fired << "ten"; });
    Clock::singleShot(std::chrono::seconds(2), &context, [&] { fired << "two"; });
    {
      QObject gone;
      Clock::singleShot(std::chrono::seconds(1), &gone, [&] { fired << "gone"; });
    }

    // One millisecond short of the 2 s timer but past the 1 s one, so an empty list also proves
    // that this timer died with its context.
    Clock::advance(1999);
    QCoreApplication::processEvents();
    QVERIFY(fired.isEmpty());
    Clock::advance(8001);
    QVERIFY2(fired.isEmpty(), "a timer fired inside advance()");
    QTRY_COMPARE(fired, QStringList({"two", "ten"}));
  }

  void sleepEndsWhenTheClockPassesIt() {
    bool woke = false;
    // The flag is a parameter, not a capture: the closure dies with this statement, while the
    // parameter lives on in the coroutine's frame.
    auto sleeper = [](bool& woke) -> QCoro::Task<void> {
      co_await Clock::sleep(std::chrono::milliseconds(300));
      woke = true;
    }(woke);
    Clock::advance(299);
    QCoreApplication::processEvents();
    QVERIFY(!woke);
    Clock::advance(1);
    QTRY_VERIFY(woke);
  }

  void sleepUsesRealTimeWhenTheClockIsNotFixed() {
    Clock::reset();
    QElapsedTimer elapsed;
    elapsed.start();
    awaitTask(Clock::sleep(std::chrono::milliseconds(20)));
    QVERIFY(elapsed.elapsed() >= 20);
  }
};

QTEST_MAIN(ClockTest)
#include "tst_clock.moc"
