/*
 * Checks the life of an operation in the sync queue, from being queued through failed attempts and
 * resets to being synced and removed, together with the counts LocalDbService announces by signal.
 * Two notions of pending are kept apart: the queries return every operation not yet synced, while
 * the watched pendingCount leaves out those that have failed. An operation counts as failed from
 * its third attempt on.
 */
#include <QSignalSpy>
#include <QtTest>

#include "local_db_fixture.h"

// The sync queue: what counts as pending and failed, and the watched counts.
class LocalDbQueueTest : public QObject {
  Q_OBJECT

 private slots:
  void operationsMoveBetweenPendingFailedAndSynced();
  void unknownIdsChangeNothing();
  void watchedCountsFollowEveryChange();
};

namespace {
// Keeps the order of the rows, so comparing two results also checks that operations come back in
// the same order.
QList<qint64> idsOf(const QList<SyncQueueData>& rows) {
  QList<qint64> ids;
  for (const SyncQueueData& row : rows) ids.append(row.id);
  return ids;
}
}  // namespace

void LocalDbQueueTest::operationsMoveBetweenPendingFailedAndSynced() {
  LocalDbFixture db;
  LocalDbService& s = *db.service;
  db.wait(s.enqueueOperation("sales", "upsert", "s1", record("s1", {{"total", 5}})));
  db.wait(s.enqueueOperation("products", "stock_delta", "d1", {{"delta", -2}}));

  const QList<SyncQueueData> queued = db.wait(s.getPendingOperations());
  QCOMPARE(queued.size(), 2);
  const SyncQueueData& first = queued.first();
  QCOMPARE(first.targetTable, QString("sales"));
  QCOMPARE(first.operation, QString("upsert"));
  QCOMPARE(first.recordId, QString("s1"));
  QCOMPARE(QJsonDocument::fromJson(first.payload.toUtf8()).object(), record("s1", {{"total", 5}}));
  QCOMPARE(first.retryCount, 0);
  QVERIFY(!first.isSynced);
  QVERIFY(first.id < queued.last().id);

  for (int attempt = 0; attempt < 3; ++attempt) db.wait(s.incrementRetryCount(first.id));
  QCOMPARE(db.wait(s.getPendingCount()), 2);  // failed operations are still unsynced
  QCOMPARE(idsOf(db.wait(s.getPendingOperations())), idsOf(queued));
  QCOMPARE(idsOf(db.wait(s.getFailedOperations())), QList<qint64>{first.id});
  db.wait(s.refreshQueueCounts());
  // Of the two unsynced operations one has used up its three attempts, so the watched counts split
  // them into 1 pending and 1 failed, where getPendingCount still says 2.
  QCOMPARE(s.pendingCount(), 1);
  QCOMPARE(s.failedCount(), 1);

  db.wait(s.resetOperationRetry(first.id));
  QVERIFY(db.wait(s.getFailedOperations()).isEmpty());
  // Four attempts go one past the limit: the operation must still be treated as failed and be
  // reset to 0.
  for (int attempt = 0; attempt < 4; ++attempt) db.wait(s.incrementRetryCount(first.id));
  db.wait(s.resetAllFailedOperations());
  QCOMPARE(db.wait(s.getPendingOperations()).first().retryCount, 0);

  db.wait(s.markOperationSynced(first.id));
  QCOMPARE(idsOf(db.wait(s.getPendingOperations())), QList<qint64>{queued.last().id});
  // Removes the rows marked as synced and no others; the stock_delta operation is still unsynced
  // and remains as the one row.
  db.wait(s.cleanSyncedOperations());
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM sync_queue"), 1);
  db.wait(s.deleteOperation(queued.last().id));
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM sync_queue"), 0);
}

void LocalDbQueueTest::unknownIdsChangeNothing() {
  LocalDbFixture db;
  LocalDbService& s = *db.service;
  db.wait(s.enqueueOperation("sales", "delete", "s1", record("s1")));
  // No row has the id 999. Each call must finish without an error and leave the one queued
  // operation unsynced, with no attempts counted.
  db.wait(s.incrementRetryCount(999));
  db.wait(s.markOperationSynced(999));
  db.wait(s.resetOperationRetry(999));
  db.wait(s.deleteOperation(999));
  const QList<SyncQueueData> rows = db.wait(s.getPendingOperations());
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows.first().retryCount, 0);
}

void LocalDbQueueTest::watchedCountsFollowEveryChange() {
  LocalDbFixture db;
  LocalDbService& s = *db.service;
  QSignalSpy pending(&s, &LocalDbService::pendingCountChanged);
  QSignalSpy failed(&s, &LocalDbService::failedCountChanged);
  // Runs one change of the queue and gives the counts of the one notification that followed it.
  auto notified = [&](QCoro::Task<void> change) {
    const qsizetype seen = pending.size();
    db.wait(std::move(change));
    // The notification may have arrived while the change was being waited for; only if it has not
    // does this wait, for up to two seconds.
    if (pending.size() == seen) pending.wait(2000);
    // QCOMPARE leaves its function with a plain return when it fails, which does not fit a lambda
    // that returns a pair, hence the inner lambda without a result.
    [&] {
      QCOMPARE(pending.size(), seen + 1);
      QCOMPARE(failed.size(), seen + 1);
    }();
    return std::pair{pending.last().first().toInt(), failed.last().first().toInt()};
  };

  QCOMPARE(notified(s.enqueueOperation("sales", "upsert", "s1", record("s1"))), std::pair(1, 0));
  const qint64 id = db.wait(s.getPendingOperations()).first().id;
  // Both signals come after each change even when the numbers stay the same: the first two
  // attempts give 1 and 0 again, and the third moves the operation over to 0 and 1.
  QCOMPARE(notified(s.incrementRetryCount(id)), std::pair(1, 0));
  QCOMPARE(notified(s.incrementRetryCount(id)), std::pair(1, 0));
  QCOMPARE(notified(s.incrementRetryCount(id)), std::pair(0, 1));
  QCOMPARE(notified(s.resetAllFailedOperations()), std::pair(1, 0));
  QCOMPARE(notified(s.markOperationSynced(id)), std::pair(0, 0));
  QCOMPARE(notified(s.cleanSyncedOperations()), std::pair(0, 0));
  QCOMPARE(s.pendingCount(), 0);

  db.wait(s.cacheRecords("sales", {record("s2")}));
  QVERIFY(!pending.wait(200));  // the record cache is not the queue
}

QTEST_GUILESS_MAIN(LocalDbQueueTest)
#include "tst_local_db_queue.moc"
