/*
 * Seeds a temporary store through LocalDbService, runs a pull or a reset on it, and checks which
 * records survive and with which values. The sync queue decides much of the outcome, so the tests
 * queue their operations before the pull: an unsent operation either protects its record or, for a
 * stock change, is added to the pulled number. Results are read through the service, and several
 * tests also look into the database file, since the service keeps a copy in memory that could
 * differ from it. Each test builds its own TemporaryStore, so no rows carry over.
 */
#include <QUuid>
#include <QtTest>

#include "await_task.h"
#include "core/clock.h"
#include "statement_log.h"
#include "temporary_store.h"

// Full replacement and incremental merge of pulled records: records with unsynced operations are never touched.
class LocalDbPullTest : public QObject {
  Q_OBJECT

 private slots:
  void replacementSparesPendingRecords();
  void emptyReplacementEmptiesTable();
  void mergeRemovesDeletedRecordsUnlessPending();
  void warehouseStockMergeKeepsOneRowPerPair_data();
  void warehouseStockMergeKeepsOneRowPerPair();
  void deletesBindAtMost500Parameters();
  void pulledStockCarriesUnsentChanges();
  void resetKeepsWhatWasQueuedAfterIt();
};

namespace {
// Sorting makes a comparison check which records are present, not the order in which the service
// lists them. Duplicates stay in the list, so a record returned twice fails the comparison as
// well.
QStringList idsOf(const QList<QJsonObject>& records) {
  QStringList ids;
  for (const QJsonObject& record : records) ids.append(record.value("id").toString());
  ids.sort();
  return ids;
}

// Two such rows with different ids but the same warehouse_id and product_id compete for one place
// in the merge test.
QJsonObject stock(const QString& id, const QString& warehouse, const QString& product, double quantity) {
  return record(id, {{"warehouse_id", warehouse}, {"product_id", product}, {"quantity", quantity}});
}
}  // namespace

void LocalDbPullTest::replacementSparesPendingRecords() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  // s2 is the only sale without an operation below, so it is the one the replacement may drop.
  awaitTask(s.cacheRecords("sales", {record("s1", {{"total", 1}}), record("s2", {{"total", 1}}), record("s3")}));
  awaitTask(s.cacheRecords("products", {record("p1", {{"stock", 7}})}));
  // With a read before the replacement, a stale copy kept from it would show up in the comparisons
  // below.
  awaitTask(s.getCachedRecords("sales"));
  awaitTask(s.enqueueOperation("sales", "upsert", "s1", record("s1")));
  awaitTask(s.enqueueOperation("products", "stock_delta", "delta-op-1", {{"product_id", "p1"}, {"delta", -1}}));
  // A failed operation still protects its record.
  awaitTask(s.enqueueOperation("sales", "upsert", "s3", record("s3")));
  // Operations come back in queue order, so the last one is the s3 upsert just added.
  const qint64 failedId = awaitTask(s.getPendingOperations()).last().id;
  // The third counted attempt turns an operation from pending into failed.
  for (int attempt = 0; attempt < 3; ++attempt) awaitTask(s.incrementRetryCount(failedId));

  // s1 arrives with total 99 but is pending, so its 1 stays. s2 and s3 are both absent from the
  // pulled list: s2 goes, s3 is held by its failed operation. s4 is new. For p1 the pulled 6 and
  // the unsent -1 give 5.
  awaitTask(s.replaceDataCacheSafely({{"sales", {record("s1", {{"total", 99}}), record("s4", {{"total", 4}})}},
                                      {"products", {record("p1", {{"stock", 6}})}}}));

  const QList<QJsonObject> sales = awaitTask(s.getCachedRecords("sales"));
  QCOMPARE(idsOf(sales), QStringList({"s1", "s3", "s4"}));
  QCOMPARE(awaitTask(s.getCachedRecordById("sales", "s1"))->value("total").toInt(), 1);  // the local version stays
  // A pending stock delta names its own operation id, not the product: the product is replaced, with the unsent
  // change laid over the pulled stock.
  QCOMPARE(awaitTask(s.getCachedRecordById("products", "p1"))->value("stock").toInt(), 5);
  // The three rows are s1, s3 and s4: s2 has left the file too, not just the list that the service
  // returns.
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM data_cache WHERE target_table = 'sales'"), 3);
}

void LocalDbPullTest::emptyReplacementEmptiesTable() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  awaitTask(s.cacheRecords("sales", {record("s1"), record("s2")}));
  awaitTask(s.cacheRecords("persons", {record("c1")}));
  awaitTask(s.getCachedRecords("sales"));
  // Nothing is queued here, so no record is protected and the empty list removes both sales.
  awaitTask(s.replaceDataCacheSafely({{"sales", {}}}));
  QVERIFY(awaitTask(s.getAllCachedRecords("sales")).isEmpty());
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM data_cache"), 1);  // tables not named are kept
}

void LocalDbPullTest::mergeRemovesDeletedRecordsUnlessPending() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  awaitTask(s.cacheRecords("expenses", {record("e1"), record("e2", {{"amount", 5}}), record("e3")}));
  awaitTask(s.getCachedRecords("expenses"));
  // Only e2 gets an operation, so only e2 can outlive a pulled deletion.
  awaitTask(s.enqueueOperation("expenses", "update", "e2", record("e2")));

  // One batch mixes the cases. e1 is cached and arrives deleted, so it goes; e2 arrives deleted
  // but is pending, so it keeps amount 5; e3 is updated to 30; e4 was never cached and arrives
  // deleted, so it gets no row; e5 comes twice and the later version with 50 wins; the object
  // without an id adds no record.
  awaitTask(
      s.mergeDataCacheRecords("expenses", {record("e1", {{"is_deleted", true}}), record("e2", {{"is_deleted", true}}),
                                           record("e3", {{"amount", 30}}), record("e4", {{"is_deleted", true}}),
                                           record("e5"), record("e5", {{"amount", 50}}), QJsonObject{{"amount", 1}}}));

  QCOMPARE(idsOf(awaitTask(s.getAllCachedRecords("expenses"))), QStringList({"e2", "e3", "e5"}));
  QCOMPARE(awaitTask(s.getCachedRecordById("expenses", "e2"))->value("amount").toInt(), 5);
  QCOMPARE(awaitTask(s.getCachedRecordById("expenses", "e3"))->value("amount").toInt(), 30);
  QCOMPARE(awaitTask(s.getCachedRecordById("expenses", "e5"))->value("amount").toInt(), 50);
  // Counting in the file would also reveal a deleted record that is merely hidden from the reads.
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM data_cache WHERE record_id IN ('e1', 'e4')"), 0);
}

void LocalDbPullTest::warehouseStockMergeKeepsOneRowPerPair_data() {
  // Each data row gives the cached rows, the ids that have a queued operation, the pulled rows and
  // the sorted ids expected after the merge.
  QTest::addColumn<QList<QJsonObject>>("cached");
  QTest::addColumn<QStringList>("pending");
  QTest::addColumn<QList<QJsonObject>>("incoming");
  QTest::addColumn<QStringList>("expected");

  // A and B share the pair w1/p1 under different ids. C has another product, so it must survive
  // whatever happens to that pair.
  const QJsonObject a = stock("A", "w1", "p1", 5);
  const QJsonObject b = stock("B", "w1", "p1", 7);
  const QJsonObject other = stock("C", "w1", "p2", 1);
  QTest::newRow("incoming B replaces cached A")
      << QList{a, other} << QStringList{} << QList{b} << QStringList{"B", "C"};
  // The unsent operation on A outranks the rule of one row per pair.
  QTest::newRow("pending A stays beside B") << QList{a} << QStringList{"A"} << QList{b} << QStringList{"A", "B"};
  // Rows of the same batch do not push each other out, even when they share a pair.
  QTest::newRow("incoming A and B both stay") << QList{a} << QStringList{} << QList{a, b} << QStringList{"A", "B"};
  // A row must not be removed as the duplicate of itself. Only the id is checked, not the new
  // quantity.
  QTest::newRow("same id updates in place")
      << QList{a} << QStringList{} << QList{stock("A", "w1", "p1", 9)} << QStringList{"A"};
  // D has no product_id and so no complete pair to match against A.
  QTest::newRow("row without its pair keeps others")
      << QList{a} << QStringList{} << QList{record("D", {{"warehouse_id", "w1"}})} << QStringList{"A", "D"};
}

void LocalDbPullTest::warehouseStockMergeKeepsOneRowPerPair() {
  QFETCH(QList<QJsonObject>, cached);
  QFETCH(QStringList, pending);
  QFETCH(QList<QJsonObject>, incoming);
  QFETCH(QStringList, expected);

  TemporaryStore db;
  LocalDbService& s = *db.service;
  awaitTask(s.cacheRecords("warehouse_stocks", cached));
  for (const QString& id : pending) awaitTask(s.enqueueOperation("warehouse_stocks", "upsert", id, record(id)));
  awaitTask(s.mergeDataCacheRecords("warehouse_stocks", incoming));

  QCOMPARE(idsOf(awaitTask(s.getAllCachedRecords("warehouse_stocks"))), expected);
  // The file agrees with the memory copy.
  db.reopen();
  // The service is fetched from db again because s was bound before reopen().
  QCOMPARE(idsOf(awaitTask(db.service->getAllCachedRecords("warehouse_stocks"))), expected);
}

void LocalDbPullTest::deletesBindAtMost500Parameters() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  QList<QJsonObject> sales;
  // 1201 ids do not divide evenly into batches of 500, so the last, partly filled batch is tested
  // too.
  for (int i = 0; i < 1201; ++i) sales.append(record(QStringLiteral("s%1").arg(i)));
  // Adds up the bound parameters. A single statement above 500 turns the result into -1, which
  // matches no expected total.
  auto deletedIn = [](const QList<StatementLog::Statement>& statements) {
    int ids = 0;
    for (const StatementLog::Statement& statement : statements) {
      if (statement.parameters > 500) return -1;
      ids += statement.parameters;
    }
    return ids;
  };

  // With a pending record elsewhere, the replacement deletes the unprotected rows by row id.
  awaitTask(s.enqueueOperation("persons", "upsert", "c1", record("c1")));
  awaitTask(s.cacheRecords("sales", sales));
  {
    StatementLog log(s);
    awaitTask(s.replaceDataCacheSafely({{"sales", {}}}));
    const auto deletes = log.matching("DELETE FROM data_cache WHERE id IN");
    // Three statements are enough for 1201 row ids, as in 500 + 500 + 201.
    QCOMPARE(deletes.size(), 3);
    QCOMPARE(deletedIn(deletes), 1201);
  }
  // The count spans all tables, so it also shows that queuing the operation for c1 put no record
  // into the cache.
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM data_cache"), 0);

  // The merge deletes by record id, the table name being one more parameter of each statement.
  awaitTask(s.cacheRecords("sales", sales));
  // The cached rows are already stored undeleted; only the copies handed to the merge carry the
  // flag.
  for (QJsonObject& sale : sales) sale.insert("is_deleted", true);
  {
    StatementLog log(s);
    awaitTask(s.mergeDataCacheRecords("sales", sales));
    const auto deletes = log.matching("DELETE FROM data_cache WHERE target_table = ? AND record_id IN");
    // The table name leaves room for at most 499 ids in a statement, and 1201 still fit in three,
    // as in 499 + 499 + 203. With the three names the total is 1204.
    QCOMPARE(deletes.size(), 3);
    QCOMPARE(deletedIn(deletes), 1201 + 3);
  }
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM data_cache"), 0);
}

void LocalDbPullTest::pulledStockCarriesUnsentChanges() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  // The record id is a fresh UUID, so a change can be matched to its pulled row only through the
  // product_id, and for warehouse stock the warehouse_id, in the payload.
  const auto delta = [&](const QString& table, QJsonObject payload) {
    awaitTask(s.enqueueOperation(table, "stock_delta", QUuid::createUuid().toString(QUuid::WithoutBraces), payload));
  };
  delta("products", {{"product_id", "p1"}, {"delta", -2}});
  delta("products", {{"product_id", "p1"}, {"delta", -3}});
  delta("products", {{"product_id", "p2"}, {"delta", 4}});
  awaitTask(s.markOperationSynced(awaitTask(s.getPendingOperations()).last().id));  // delivered: on the backend
  delta("warehouse_stocks", {{"warehouse_id", "w1"}, {"product_id", "p1"}, {"delta", -5}});
  delta("warehouse_stocks", {{"warehouse_id", "w2"}, {"product_id", "p1"}, {"delta", -9}});

  // The products go through the merge and the warehouse rows through the replacement, so both
  // paths have to add the unsent changes.
  awaitTask(s.mergeDataCacheRecords("products", {record("p1", {{"stock", 20}}), record("p2", {{"stock", 8}})}));
  awaitTask(s.replaceDataCacheSafely({{"warehouse_stocks",
                                       {record("r1", {{"warehouse_id", "w1"}, {"product_id", "p1"}, {"stock", 20}}),
                                        record("r2", {{"warehouse_id", "w2"}, {"product_id", "p1"}, {"stock", 4}})}}}));
  // p1 gets 20 - 2 - 3 = 15. p2 keeps the pulled 8, because its +4 is already synced and would
  // otherwise count twice. r1 gets 20 - 5 = 15 and ignores the -9 of the other warehouse; for r2,
  // 4 - 9 would be -5 and ends at 0.
  QCOMPARE(awaitTask(s.getCachedRecordById("products", "p1"))->value("stock").toDouble(), 15.0);
  QCOMPARE(awaitTask(s.getCachedRecordById("products", "p2"))->value("stock").toDouble(), 8.0);
  QCOMPARE(awaitTask(s.getCachedRecordById("warehouse_stocks", "r1"))->value("stock").toDouble(), 15.0);
  // A warehouse row stays within the range of the stock rule.
  QCOMPARE(awaitTask(s.getCachedRecordById("warehouse_stocks", "r2"))->value("stock").toDouble(), 0.0);
}

void LocalDbPullTest::resetKeepsWhatWasQueuedAfterIt() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  const QDateTime reset = QDateTime::currentDateTimeUtc();
  // s-pulled and e-pulled never get an operation, so only their table decides whether they stay.
  awaitTask(s.cacheRecords("sales", {record("s-old"), record("s-new"), record("s-pulled")}));
  awaitTask(s.cacheRecords("expenses", {record("e-old"), record("e-pulled")}));
  Clock::setFixed(reset.addSecs(-60));
  awaitTask(s.enqueueOperation("sales", "insert", "s-old", record("s-old")));
  awaitTask(s.enqueueOperation("expenses", "upsert", "e-old", record("e-old")));
  // An operation stamped exactly at the reset time counts as queued after it, so s-new marks the
  // boundary.
  Clock::setFixed(reset);
  awaitTask(s.enqueueOperation("sales", "insert", "s-new", record("s-new")));
  // The fixed time is lifted before the checks, because a failing QCOMPARE returns at once and
  // would leave it set for later code.
  Clock::reset();

  // Only the erased tables lose what was queued before the reset; the unsent operations dropped are counted.
  QCOMPARE(awaitTask(s.clearTablesQueuedBefore({"sales"}, reset)), qint64(1));
  // s-old goes together with its dropped operation, and s-pulled had none to hold it.
  QCOMPARE(idsOf(awaitTask(s.getCachedRecords("sales"))), QStringList{"s-new"});
  QCOMPARE(idsOf(awaitTask(s.getCachedRecords("expenses"))), (QStringList{"e-old", "e-pulled"}));
  QStringList queued;
  for (const SyncQueueData& operation : awaitTask(s.getPendingOperations())) queued << operation.recordId;
  // e-old is as old as the dropped s-old but belongs to a table that was not named. It comes first
  // because it was queued first.
  QCOMPARE(queued, (QStringList{"e-old", "s-new"}));
}

QTEST_GUILESS_MAIN(LocalDbPullTest)
#include "tst_local_db_pull.moc"
