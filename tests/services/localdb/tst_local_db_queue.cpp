/*
 * Takes operations through the states of the sync queue and checks both the rows and the published
 * counts. An operation starts as pending, fails at its third counted attempt, becomes pending
 * again when its retry count is reset, and leaves the pending list once it is marked as synced.
 * Two views of pending exist side by side: getPendingOperations() and getPendingCount() include
 * failed operations, while pendingCount() leaves them out.
 */
#include <QSignalSpy>
#include <QtTest>

#include "await_task.h"
#include "temporary_store.h"

// The sync queue: what counts as pending and failed, and the watched counts.
class LocalDbQueueTest : public QObject {
  Q_OBJECT

 private slots:
  void operationsMoveBetweenPendingFailedAndSynced();
  void unknownIdsChangeNothing();
  void watchedCountsFollowEveryChange();
};

namespace {
// Keeps the order of the rows, so comparing two lists also checks the queue order.
QList<qint64> idsOf(const QList<SyncQueueData>& rows) {
  QList<qint64> ids;
  for (const SyncQueueData& row : rows) ids.append(row.id);
  return ids;
}
}  // namespace

void LocalDbQueueTest::operationsMoveBetweenPendingFailedAndSynced() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  awaitTask(s.enqueueOperation("sales", "upsert", "s1", record("s1", {{"total", 5}})));
  awaitTask(s.enqueueOperation("products", "stock_delta", "d1", {{"delta", -2}}));

  const QList<SyncQueueData> queued = awaitTask(s.getPendingOperations());
  QCOMPARE(queued.size(), 2);
  // Refers into the list read above, which is a snapshot: the id stays usable, but retryCount does
  // not follow the changes below.
  const SyncQueueData& first = queued.first();
  QCOMPARE(first.targetTable, QString("sales"));
  QCOMPARE(first.operation, QString("upsert"));
  QCOMPARE(first.recordId, QString("s1"));
  // Comparing parsed objects keeps the check independent of key order and spacing in the stored
  // text.
  QCOMPARE(QJsonDocument::fromJson(first.payload.toUtf8()).object(), record("s1", {{"total", 5}}));
  QCOMPARE(first.retryCount, 0);
  QVERIFY(!first.isSynced);
  QVERIFY(first.id < queued.last().id);

  for (int attempt = 0; attempt < 3; ++attempt) awaitTask(s.incrementRetryCount(first.id));
  QCOMPARE(awaitTask(s.getPendingCount()), 2);  // failed operations are still unsynced
  QCOMPARE(idsOf(awaitTask(s.getPendingOperations())), idsOf(queued));
  QCOMPARE(idsOf(awaitTask(s.getFailedOperations())), QList<qint64>{first.id});
  // The service holds these two counts, so they are refreshed before being read. The two unsynced
  // rows split into one pending and one failed.
  awaitTask(s.refreshQueueCounts());
  QCOMPARE(s.pendingCount(), 1);
  QCOMPARE(s.failedCount(), 1);

  QCOMPARE(awaitTask(s.getFailedOperations()).first().lastError, QString());
  // The reason of the last failure stays with the row; an attempt that gives none keeps it.
  awaitTask(s.markOperationFailed(first.id, QStringLiteral("رفض السيرفر العملية (P0001)")));
  awaitTask(s.incrementRetryCount(first.id));
  QCOMPARE(awaitTask(s.getFailedOperations()).first().lastError, QStringLiteral("رفض السيرفر العملية (P0001)"));

  awaitTask(s.resetOperationRetry(first.id));
  QVERIFY(awaitTask(s.getFailedOperations()).isEmpty());
  // Four attempts go one past the failure limit, which shows that the bulk reset returns to 0 and
  // does not just take one attempt back.
  for (int attempt = 0; attempt < 4; ++attempt) awaitTask(s.incrementRetryCount(first.id));
  awaitTask(s.resetAllFailedOperations());
  QCOMPARE(awaitTask(s.getPendingOperations()).first().retryCount, 0);

  awaitTask(s.markOperationSynced(first.id));
  QCOMPARE(idsOf(awaitTask(s.getPendingOperations())), QList<qint64>{queued.last().id});
  // The one row left afterwards is the unsent stock change.
  awaitTask(s.cleanSyncedOperations());
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM sync_queue"), 1);
  awaitTask(s.deleteOperation(queued.last().id));
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM sync_queue"), 0);
}

void LocalDbQueueTest::unknownIdsChangeNothing() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  awaitTask(s.enqueueOperation("sales", "delete", "s1", record("s1")));
  // The queue holds a single row and 999 is not its id. Each call must finish without an effect on
  // that row, which stays unsynced with a retry count of 0.
  awaitTask(s.incrementRetryCount(999));
  awaitTask(s.markOperationSynced(999));
  awaitTask(s.resetOperationRetry(999));
  awaitTask(s.deleteOperation(999));
  const QList<SyncQueueData> rows = awaitTask(s.getPendingOperations());
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows.first().retryCount, 0);
}

void LocalDbQueueTest::watchedCountsFollowEveryChange() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  QSignalSpy pending(&s, &LocalDbService::pendingCountChanged);
  QSignalSpy failed(&s, &LocalDbService::failedCountChanged);
  // Runs one change of the queue and gives the counts of the one notification that followed it.
  auto notified = [&](QCoro::Task<void> change) {
    // The notification may arrive while the change is still being awaited. Waiting regardless
    // would then sit out the full two seconds for a second one.
    const qsizetype seen = pending.size();
    awaitTask(std::move(change));
    if (pending.size() == seen) pending.wait(2000);
    // A failing QCOMPARE executes a plain return, which cannot compile in a lambda that returns a
    // pair. The inner lambda returns nothing and takes that return.
    [&] {
      QCOMPARE(pending.size(), seen + 1);
      QCOMPARE(failed.size(), seen + 1);
    }();
    return std::pair{pending.last().first().toInt(), failed.last().first().toInt()};
  };

  QCOMPARE(notified(s.enqueueOperation("sales", "upsert", "s1", record("s1"))), std::pair(1, 0));
  const qint64 id = awaitTask(s.getPendingOperations()).first().id;
  // The first two attempts leave both counts as they were and are still announced. The third moves
  // the operation from pending to failed, so (1, 0) becomes (0, 1).
  QCOMPARE(notified(s.incrementRetryCount(id)), std::pair(1, 0));
  QCOMPARE(notified(s.incrementRetryCount(id)), std::pair(1, 0));
  QCOMPARE(notified(s.incrementRetryCount(id)), std::pair(0, 1));
  QCOMPARE(notified(s.resetAllFailedOperations()), std::pair(1, 0));
  QCOMPARE(notified(s.markOperationSynced(id)), std::pair(0, 0));
  QCOMPARE(notified(s.cleanSyncedOperations()), std::pair(0, 0));
  QCOMPARE(s.pendingCount(), 0);

  awaitTask(s.cacheRecords("sales", {record("s2")}));
  // wait() returns false only when no signal came, so a passing run spends the whole 200 ms here.
  QVERIFY(!pending.wait(200));  // the record cache is not the queue
}

QTEST_GUILESS_MAIN(LocalDbQueueTest)
#include "tst_local_db_queue.moc"
