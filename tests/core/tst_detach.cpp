/*
 * Detaches one coroutine that succeeds and one that throws, steps a fixed clock past each wait and
 * checks the captured log for lines that begin with the bracketed name given to detach.
 */
#include <QtTest>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "log_capture.h"

namespace {

// The count is written after the sleep, so the int pointed to must outlive the coroutine.
QCoro::Task<int> countAfter(std::chrono::milliseconds wait, int* done) {
  co_await Clock::sleep(wait);
  ++*done;
  co_return *done;
}

QCoro::Task<void> failAfter(std::chrono::milliseconds wait) {
  co_await Clock::sleep(wait);
  throw AppError(QStringLiteral("the store is closed"));
}

}  // namespace

// Work nobody awaits runs to its end, and a failure of it is written to the log instead of vanishing.
class DetachTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { Clock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(9, 0))); }
  void cleanup() { Clock::reset(); }

  void detachedWorkRunsToItsEndAndItsFailureIsLogged() {
    LogCapture log;
    int done = 0;
    detach(countAfter(std::chrono::seconds(1), &done), lcSync(), QStringLiteral("Counting"));
    detach(failAfter(std::chrono::seconds(2)), lcSync(), QStringLiteral("Closing the store"));

    Clock::advance(1000);
    QTRY_COMPARE(done, 1);
    // The second coroutine sleeps until 2000 ms, so nothing may be logged for it yet.
    QVERIFY(log.linesStartingWith(QStringLiteral("[Closing the store]")).isEmpty());

    Clock::advance(1000);
    QTRY_COMPARE(log.linesStartingWith(QStringLiteral("[Closing the store]")),
                 QStringList{QStringLiteral("[Closing the store] failed: the store is closed")});
    // A detached coroutine that ends normally writes no line under its name.
    QVERIFY(log.linesStartingWith(QStringLiteral("[Counting]")).isEmpty());
  }
};

QTEST_GUILESS_MAIN(DetachTest)
#include "tst_detach.moc"
