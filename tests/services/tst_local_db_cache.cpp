/*
 * Exercises the record cache of LocalDbService from the outside: a test fills a table through the
 * service, reads it back and counts rows directly in the database file, so the answer and the
 * stored state are checked apart. Each test method builds its own LocalDbFixture and runs the
 * service's tasks to their end with db.wait. Many tests first read a whole table, because that
 * read loads the copy kept in memory, which later writes, clears and rollbacks must keep in step
 * with the file.
 */
#include <QtTest>
#include <cmath>

#include "core/errors.h"
#include "core/utils/unit_formatter.h"
#include "data/models/product_model.h"
#include "local_db_fixture.h"

// The record cache: reads and writes of cached documents, the memory copies and transactions.
class LocalDbCacheTest : public QObject {
  Q_OBJECT

 private slots:
  void readsServeLiveAndDeletedRecords();
  void writesReachFileAndLoadedCopy();
  void returnedAndGivenMapsAreCopies();
  void unreadableDocumentsAreSkipped_data();
  void unreadableDocumentsAreSkipped();
  void unencodableRecordWritesNothing();
  void concurrentFirstReadsShareOneLoad();
  void clearTableCacheDuringLoadLeavesNoCopy();
  void transactionReadsItsOwnWrites();
  void failedTransactionRollsBackFileAndMemory();
};

void LocalDbCacheTest::readsServeLiveAndDeletedRecords() {
  LocalDbFixture db;
  LocalDbService& s = *db.service;
  db.wait(s.cacheRecords(
      "sales", {record("a", {{"total", 10}}), record("b", {{"is_deleted", "true"}}), QJsonObject{{"total", 3}}}));
  // Three records were given but two rows exist: the one without an id has no key to be stored
  // under and is dropped without an error.
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM data_cache"), 2);

  QCOMPARE(db.wait(s.getCachedRecords("sales")).size(), 2);  // the text "true" does not delete
  db.wait(s.softDeleteCacheRecord("sales", "a"));
  // Soft-deleting an unknown id neither fails nor adds a row; the full list below still holds two
  // records.
  db.wait(s.softDeleteCacheRecord("sales", "missing"));
  QCOMPARE(db.wait(s.getCachedRecords("sales")).size(), 1);
  const QList<QJsonObject> all = db.wait(s.getAllCachedRecords("sales"));
  QCOMPARE(all.size(), 2);
  // A soft delete sets is_deleted in the stored document and keeps its other fields, so the total
  // of 10 can still be read when deleted records are asked for.
  QCOMPARE(all.first(), record("a", {{"total", 10}, {"is_deleted", true}}));
  QVERIFY(!db.wait(s.getCachedRecordById("sales", "a")));
  QCOMPARE(db.wait(s.getCachedRecordById("sales", "a", true))->value("total").toInt(), 10);

  // A fresh service reads the same from the file, without loading the table for single records.
  db.service = std::make_unique<LocalDbService>(db.path());
  db.service->init();
  LocalDbService& fresh = *db.service;
  QVERIFY(!db.wait(fresh.getCachedRecordById("sales", "a")));
  QVERIFY(db.wait(fresh.getCachedRecordById("sales", "a", true)));
  QVERIFY(db.wait(fresh.hasCachedData("sales")));
  QVERIFY(!db.wait(fresh.hasCachedData("products")));
  // This marks b with a real boolean in place of the text "true", so both records are now deleted
  // and the live list is empty while the table still counts as having data.
  db.wait(fresh.softDeleteCacheRecord("sales", "b"));
  QVERIFY(db.wait(fresh.hasCachedData("sales")));  // deleted records count
  QVERIFY(db.wait(fresh.getCachedRecords("sales")).isEmpty());
}

void LocalDbCacheTest::writesReachFileAndLoadedCopy() {
  LocalDbFixture db;
  LocalDbService& s = *db.service;
  db.wait(s.updateCacheRecord("products", "p1", record("p1", {{"stock", 5}})));
  QCOMPARE(db.wait(s.getCachedRecords("products")).size(), 1);  // loaded now

  // With the table in memory, the single and the batch write must each change both the file and
  // that copy. The update replaces p1 in place: it stays first in the list, and the file holds
  // three rows, not four.
  db.wait(s.updateCacheRecord("products", "p1", record("p1", {{"stock", 4}})));
  db.wait(s.cacheRecords("products", {record("p2"), record("p3")}));
  const QList<QJsonObject> products = db.wait(s.getCachedRecords("products"));
  QCOMPARE(products.size(), 3);
  QCOMPARE(products.first().value("stock").toInt(), 4);
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM data_cache WHERE target_table = 'products'"), 3);
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM data_cache WHERE json_data LIKE '%\"stock\":4%'"), 1);

  db.wait(s.clearTableCache("products"));
  QVERIFY(db.wait(s.getCachedRecords("products")).isEmpty());
  db.wait(s.cacheRecords("sales", {record("s1")}));
  db.wait(s.enqueueOperation("sales", "upsert", "s1", record("s1")));
  // The product registry of UnitFormatter lives outside the service, yet clearAllData must empty
  // it along with the cache and the queue, or products of the cleared data could still be found.
  UnitFormatter::registerProduct(ProductModel::fromMap(record("p1", {{"name", "شاي"}})));
  db.wait(s.clearAllData());
  QVERIFY(!db.wait(s.hasCachedData("sales")));
  QCOMPARE(db.wait(s.getPendingCount()), 0);
  QVERIFY(!UnitFormatter::findProduct(QString("p1"), "شاي"));
}

void LocalDbCacheTest::returnedAndGivenMapsAreCopies() {
  LocalDbFixture db;
  LocalDbService& s = *db.service;
  QJsonObject given = record("c1", {{"name", "عام"}, {"tags", QJsonArray{"x"}}});
  // Loads the still empty table first, so the write that follows also goes to the copy in memory.
  // Without this the later reads would not show whether that copy shares data with the caller's
  // map.
  db.wait(s.getCachedRecords("categories"));
  db.wait(s.updateCacheRecord("categories", "c1", given));
  given.insert("name", "changed");

  // Changes to a map that was read stay with the reader: the second read must give the name and
  // the tags as they were written, not as altered here.
  QJsonObject read = *db.wait(s.getCachedRecordById("categories", "c1"));
  read.insert("name", "changed too");
  read.remove("tags");
  const QJsonObject again = *db.wait(s.getCachedRecordById("categories", "c1"));
  QCOMPARE(again.value("name").toString(), QString("عام"));
  QCOMPARE(again.value("tags").toArray().size(), 1);
}

void LocalDbCacheTest::unreadableDocumentsAreSkipped_data() {
  QTest::addColumn<int>("good");
  QTest::newRow("small table") << 1;
  QTest::newRow("table decoded on several threads") << 6000;
}

void LocalDbCacheTest::unreadableDocumentsAreSkipped() {
  QFETCH(int, good);
  LocalDbFixture db;
  LocalDbService& s = *db.service;
  QList<QJsonObject> people;
  for (int i = 0; i < good; ++i) people.append(record(QStringLiteral("c%1").arg(i), {{"balance", i}}));
  // The unreadable rows go between the two halves: with 6000 records, 3000 come before and 3000
  // after. With one record the first half is empty (1 / 2 = 0), so they come first.
  db.wait(s.cacheRecords("persons", people.mid(0, good / 2)));
  QCoro::waitFor(s.database().run([](SqliteConnection& connection) {
    // Written by plain SQL because the service's own writes take JSON objects only. The first text
    // does not parse; the second is valid JSON but an array, not an object.
    connection.execute(
        "INSERT INTO data_cache (target_table, record_id, json_data, cached_at) VALUES "
        "('persons', 'broken', '{not json', 0), ('persons', 'list', '[1,2]', 0)");
  }));
  db.wait(s.cacheRecords("persons", people.mid(good / 2)));

  // Comparing whole lists checks the order too, so a table decoded in parts must be put together
  // again in the order it was stored.
  QCOMPARE(db.wait(s.getCachedRecords("persons")), people);
  QVERIFY(!db.wait(s.getCachedRecordById("persons", "broken")));
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM data_cache"), good + 2);  // the rows stay
}

void LocalDbCacheTest::unencodableRecordWritesNothing() {
  LocalDbFixture db;
  LocalDbService& s = *db.service;
  // JSON has no way to write NaN, so this record cannot be encoded.
  const QJsonObject broken = record("e1", {{"amount", std::nan("")}});
  QVERIFY_THROWS_EXCEPTION(DataFormatError, db.wait(s.updateCacheRecord("expenses", "e1", broken)));
  // The good record e0 comes before the broken one, and the zero count below shows that it is not
  // written either: a batch is stored whole or not at all.
  QVERIFY_THROWS_EXCEPTION(DataFormatError, db.wait(s.cacheRecords("expenses", {record("e0"), broken})));
  QVERIFY_THROWS_EXCEPTION(DataFormatError, db.wait(s.enqueueOperation("expenses", "upsert", "e1", broken)));
  QCOMPARE(countInFile(db.path(), "SELECT (SELECT COUNT(*) FROM data_cache) + (SELECT COUNT(*) FROM sync_queue)"), 0);
}

void LocalDbCacheTest::concurrentFirstReadsShareOneLoad() {
  LocalDbFixture db;
  LocalDbService& s = *db.service;
  db.wait(s.cacheRecords("products", {record("p1"), record("p2")}));
  StatementLog log(s);

  // Both reads are asked for before either is waited for, so the second meets a load still under
  // way and has to join it. The two reads after them use the finished copy, which leaves one
  // SELECT for four reads.
  auto first = s.getCachedRecords("products");
  auto second = s.getAllCachedRecords("products");
  QCOMPARE(db.wait(std::move(first)).size(), 2);
  QCOMPARE(db.wait(std::move(second)).size(), 2);
  QCOMPARE(db.wait(s.getCachedRecords("products")).size(), 2);
  QVERIFY(db.wait(s.getCachedRecordById("products", "p2")));
  QCOMPARE(log.matching("SELECT record_id, json_data FROM data_cache").size(), 1);
}

void LocalDbCacheTest::clearTableCacheDuringLoadLeavesNoCopy() {
  LocalDbFixture db;
  LocalDbService& s = *db.service;
  db.wait(s.cacheRecords("sales", {record("s1"), record("s2")}));

  // The clear is asked for while the load is still running. The load may hand its two records to
  // its own caller, but must not leave them behind as the table's copy, or the reads below would
  // show rows that the file no longer has.
  auto loading = s.getCachedRecords("sales");
  auto clearing = s.clearTableCache("sales");
  QCOMPARE(db.wait(std::move(loading)).size(), 2);  // what the load read
  db.wait(std::move(clearing));
  QVERIFY(db.wait(s.getCachedRecords("sales")).isEmpty());
  QVERIFY(!db.wait(s.getCachedRecordById("sales", "s1", true)));
}

void LocalDbCacheTest::transactionReadsItsOwnWrites() {
  LocalDbFixture db;
  LocalDbService& s = *db.service;
  db.wait(s.cacheRecords("products", {record("p1", {{"stock", 10}})}));
  db.wait(s.getCachedRecords("products"));

  // Two lines of one product take their quantity off the same running stock.
  db.wait(s.runInTransaction([](LocalStore& store) {
    // The stock goes 10 - 3 = 7, then 7 - 2 = 5. If the second read missed the first write, it
    // would start from 10 again and end at 8.
    for (int quantity : {3, 2}) {
      QJsonObject product = *store.cache.getCachedRecordById("products", "p1");
      product.insert("stock", product.value("stock").toInt() - quantity);
      store.cache.updateCacheRecord("products", "p1", product);
      store.queue.enqueueOperation("products", "stock_delta", QString::number(quantity), {{"delta", -quantity}});
    }
  }));
  QCOMPARE(db.wait(s.getCachedRecordById("products", "p1"))->value("stock").toInt(), 5);
  QCOMPARE(db.wait(s.getPendingCount()), 2);
}

void LocalDbCacheTest::failedTransactionRollsBackFileAndMemory() {
  LocalDbFixture db;
  LocalDbService& s = *db.service;
  db.wait(s.cacheRecords("sales", {record("old", {{"total", 1}})}));
  // Loads the table so that the rollback has a copy in memory to restore, not just the file.
  QCOMPARE(db.wait(s.getCachedRecords("sales")).size(), 1);

  // The exception leaves the callback after an update, an insert and a queued operation. All three
  // must be undone, and the same exception must reach the caller waiting for the transaction.
  QVERIFY_THROWS_EXCEPTION(DataFormatError, db.wait(s.runInTransaction([](LocalStore& store) {
    store.cache.updateCacheRecord("sales", "old", record("old", {{"total", 2}}));
    store.cache.updateCacheRecord("sales", "new", record("new"));
    store.queue.enqueueOperation("sales", "upsert", "new", record("new"));
    throw DataFormatError("line without a product");
  })));

  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM data_cache WHERE record_id = 'new'"), 0);
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM sync_queue"), 0);
  const QList<QJsonObject> sales = db.wait(s.getCachedRecords("sales"));
  QCOMPARE(sales.size(), 1);
  QCOMPARE(sales.first().value("total").toInt(), 1);
  QVERIFY(!db.wait(s.getCachedRecordById("sales", "new")));
}

QTEST_GUILESS_MAIN(LocalDbCacheTest)
#include "tst_local_db_cache.moc"
