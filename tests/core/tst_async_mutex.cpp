#include <QtTest>
#include <memory>

#include "await_task.h"
#include "core/async_mutex.h"

namespace {

// Takes the lock and notes its turn.
QCoro::Task<void> takeTurn(AsyncMutex* mutex, QStringList* turns, QString name) {
  const AsyncMutex::Guard guard = co_await mutex->lock();
  *turns << name;
}

}  // namespace

// The coroutines' lock: turns in the order asked, and a lock deleted while coroutines wait for it.
class AsyncMutexTest : public QObject {
  Q_OBJECT

 private slots:
  void waitersTakeTheirTurnsInOrder() {
    AsyncMutex mutex;
    QStringList turns;
    std::optional<AsyncMutex::Guard> held = awaitTask(mutex.lock());
    QCoro::Task<void> first = takeTurn(&mutex, &turns, "first");
    QCoro::Task<void> second = takeTurn(&mutex, &turns, "second");
    QVERIFY(turns.isEmpty());
    held.reset();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    QCOMPARE(turns, (QStringList{"first", "second"}));
    QVERIFY(!mutex.isLocked());
  }

  // The lock's owner is deleted while a coroutine waits: the waiter resumes, and giving back the lock touches
  // nothing that is gone.
  void aLockDeletedUnderItsWaitersLetsThemGo() {
    auto mutex = std::make_unique<AsyncMutex>();
    QStringList turns;
    std::optional<AsyncMutex::Guard> held = awaitTask(mutex->lock());
    QCoro::Task<void> waiting = takeTurn(mutex.get(), &turns, "waiter");
    mutex.reset();
    awaitTask(std::move(waiting));
    QCOMPARE(turns, QStringList{"waiter"});
    held.reset();
  }
};

QTEST_GUILESS_MAIN(AsyncMutexTest)
#include "tst_async_mutex.moc"
