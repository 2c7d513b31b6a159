#include <QtTest>
#include <cmath>

#include "await_task.h"
#include "core/errors.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/sale_model.h"
#include "statement_log.h"
#include "temporary_store.h"

// The record cache: reads and writes of cached documents, the memory copies and transactions.
class LocalDbCacheTest : public QObject {
  Q_OBJECT

 private slots:
  void readsServeLiveAndDeletedRecords();
  void writesReachFileAndLoadedCopy();
  void orderSurvivesAReopen();
  void returnedAndGivenMapsAreCopies();
  void unreadableDocumentsAreSkipped_data();
  void unreadableDocumentsAreSkipped();
  void unencodableRecordWritesNothing();
  void concurrentFirstReadsShareOneLoad();
  void clearTableCacheDuringLoadLeavesNoCopy();
  void transactionReadsItsOwnWrites();
  void failedTransactionRollsBackFileAndMemory();
  void typedRecordsAreTheReadersAndFollowWrites();
  void mapsOfTypedRecordsAreReadAgainFromTheFile();
  void listsHandedOutAreSharedAndNeverChange();
  void anOrderedListFollowsEveryWrite();
  void firstListsOfALongTableFollowTheMaps_data();
  void firstListsOfALongTableFollowTheMaps();
  void loadInATransactionSeesItsWrites();
};

void LocalDbCacheTest::readsServeLiveAndDeletedRecords() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  awaitTask(s.cacheRecords(
      "sales", {record("a", {{"total", 10}}), record("b", {{"is_deleted", "true"}}), QJsonObject{{"total", 3}}}));
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM data_cache"), 2);

  QCOMPARE(awaitTask(s.getCachedRecords("sales")).size(), 2);  // the text "true" does not delete
  awaitTask(s.softDeleteCacheRecord("sales", "a"));
  awaitTask(s.softDeleteCacheRecord("sales", "missing"));
  QCOMPARE(awaitTask(s.getCachedRecords("sales")).size(), 1);
  const QList<QJsonObject> all = awaitTask(s.getAllCachedRecords("sales"));
  QCOMPARE(all.size(), 2);
  QCOMPARE(all.first(), record("a", {{"total", 10}, {"is_deleted", true}}));
  QVERIFY(!awaitTask(s.getCachedRecordById("sales", "a")));
  QCOMPARE(awaitTask(s.getCachedRecordById("sales", "a", true))->value("total").toInt(), 10);

  // A fresh service reads the same from the file, without loading the table for single records.
  db.reopen();
  LocalDbService& fresh = *db.service;
  QVERIFY(!awaitTask(fresh.getCachedRecordById("sales", "a")));
  QVERIFY(awaitTask(fresh.getCachedRecordById("sales", "a", true)));
  QVERIFY(awaitTask(fresh.hasCachedData("sales")));
  QVERIFY(!awaitTask(fresh.hasCachedData("products")));
  awaitTask(fresh.softDeleteCacheRecord("sales", "b"));
  QVERIFY(awaitTask(fresh.hasCachedData("sales")));  // deleted records count
  QVERIFY(awaitTask(fresh.getCachedRecords("sales")).isEmpty());
}

// A table reads in the order its records were first cached, in this run and after the next start alike: a record
// written again, by any writer, keeps its place.
void LocalDbCacheTest::orderSurvivesAReopen() {
  TemporaryStore db;
  awaitTask(db.service->cacheRecords("products", {record("c"), record("a"), record("b")}));
  awaitTask(db.service->getCachedRecords("products"));
  awaitTask(db.service->updateCacheRecord("products", "c", record("c", {{"price", 2}})));
  awaitTask(db.service->cacheRecords("products", {record("a", {{"price", 3}}), record("d")}));
  awaitTask(db.service->mergeDataCacheRecords("products", {record("b", {{"price", 4}})}));
  awaitTask(db.service->softDeleteCacheRecord("products", "c"));
  awaitTask(db.service->runInTransaction([](LocalStore& store) {
    store.cache.updateCacheRecord("products", "a", record("a", {{"price", 5}}));
  }));
  const auto ids = [&db] {
    QStringList order;
    for (const QJsonObject& product : awaitTask(db.service->getAllCachedRecords("products")))
      order << product.value("id").toString();
    return order;
  };
  const QStringList expected{"c", "a", "b", "d"};
  QCOMPARE(ids(), expected);
  db.reopen();
  QCOMPARE(ids(), expected);
}

void LocalDbCacheTest::writesReachFileAndLoadedCopy() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  awaitTask(s.updateCacheRecord("products", "p1", record("p1", {{"stock", 5}})));
  QCOMPARE(awaitTask(s.getCachedRecords("products")).size(), 1);  // loaded now

  awaitTask(s.updateCacheRecord("products", "p1", record("p1", {{"stock", 4}})));
  awaitTask(s.cacheRecords("products", {record("p2"), record("p3")}));
  const QList<QJsonObject> products = awaitTask(s.getCachedRecords("products"));
  QCOMPARE(products.size(), 3);
  QCOMPARE(products.first().value("stock").toInt(), 4);
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM data_cache WHERE target_table = 'products'"), 3);
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM data_cache WHERE json_data LIKE '%\"stock\":4%'"), 1);

  awaitTask(s.clearTableCache("products"));
  QVERIFY(awaitTask(s.getCachedRecords("products")).isEmpty());
  awaitTask(s.cacheRecords("sales", {record("s1")}));
  awaitTask(s.enqueueOperation("sales", "upsert", "s1", record("s1")));
  awaitTask(s.clearAllData());
  QVERIFY(!awaitTask(s.hasCachedData("sales")));
  QCOMPARE(awaitTask(s.getPendingCount()), 0);
}

void LocalDbCacheTest::returnedAndGivenMapsAreCopies() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  QJsonObject given = record("c1", {{"name", "عام"}, {"tags", QJsonArray{"x"}}});
  awaitTask(s.getCachedRecords("categories"));
  awaitTask(s.updateCacheRecord("categories", "c1", given));
  given.insert("name", "changed");

  QJsonObject read = *awaitTask(s.getCachedRecordById("categories", "c1"));
  read.insert("name", "changed too");
  read.remove("tags");
  const QJsonObject again = *awaitTask(s.getCachedRecordById("categories", "c1"));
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
  TemporaryStore db;
  LocalDbService& s = *db.service;
  QList<QJsonObject> people;
  for (int i = 0; i < good; ++i) people.append(record(QStringLiteral("c%1").arg(i), {{"balance", i}}));
  awaitTask(s.cacheRecords("persons", people.mid(0, good / 2)));
  awaitTask(s.database().run([](SqliteConnection& connection) {
    connection.execute(
        "INSERT INTO data_cache (target_table, record_id, json_data, cached_at) VALUES "
        "('persons', 'broken', '{not json', 0), ('persons', 'list', '[1,2]', 0)");
  }));
  awaitTask(s.cacheRecords("persons", people.mid(good / 2)));

  QCOMPARE(awaitTask(s.getCachedRecords("persons")), people);
  QVERIFY(!awaitTask(s.getCachedRecordById("persons", "broken")));
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM data_cache"), good + 2);  // the rows stay
}

void LocalDbCacheTest::unencodableRecordWritesNothing() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  const QJsonObject broken = record("e1", {{"amount", std::nan("")}});
  QVERIFY_THROWS_EXCEPTION(DataFormatError, awaitTask(s.updateCacheRecord("expenses", "e1", broken)));
  QVERIFY_THROWS_EXCEPTION(DataFormatError, awaitTask(s.cacheRecords("expenses", {record("e0"), broken})));
  QVERIFY_THROWS_EXCEPTION(DataFormatError, awaitTask(s.enqueueOperation("expenses", "upsert", "e1", broken)));
  QCOMPARE(countInFile(db.path(), "SELECT (SELECT COUNT(*) FROM data_cache) + (SELECT COUNT(*) FROM sync_queue)"), 0);
}

void LocalDbCacheTest::concurrentFirstReadsShareOneLoad() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  awaitTask(s.cacheRecords("products", {record("p1"), record("p2")}));
  StatementLog log(s);

  auto first = s.getCachedRecords("products");
  auto second = s.getAllCachedRecords("products");
  QCOMPARE(awaitTask(std::move(first)).size(), 2);
  QCOMPARE(awaitTask(std::move(second)).size(), 2);
  QCOMPARE(awaitTask(s.getCachedRecords("products")).size(), 2);
  QVERIFY(awaitTask(s.getCachedRecordById("products", "p2")));
  QCOMPARE(log.matching("SELECT record_id, json_data FROM data_cache").size(), 1);
}

void LocalDbCacheTest::clearTableCacheDuringLoadLeavesNoCopy() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  awaitTask(s.cacheRecords("sales", {record("s1"), record("s2")}));

  auto loading = s.getCachedRecords("sales");
  auto clearing = s.clearTableCache("sales");
  QCOMPARE(awaitTask(std::move(loading)).size(), 2);  // what the load read
  awaitTask(std::move(clearing));
  QVERIFY(awaitTask(s.getCachedRecords("sales")).isEmpty());
  QVERIFY(!awaitTask(s.getCachedRecordById("sales", "s1", true)));
}

void LocalDbCacheTest::transactionReadsItsOwnWrites() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  awaitTask(s.cacheRecords("products", {record("p1", {{"stock", 10}})}));
  awaitTask(s.getCachedRecords("products"));

  // Two lines of one product take their quantity off the same running stock.
  awaitTask(s.runInTransaction([](LocalStore& store) {
    for (int quantity : {3, 2}) {
      QJsonObject product = *store.cache.getCachedRecordById("products", "p1");
      product.insert("stock", product.value("stock").toInt() - quantity);
      store.cache.updateCacheRecord("products", "p1", product);
      store.queue.enqueueOperation("products", "stock_delta", QString::number(quantity), {{"delta", -quantity}});
    }
  }));
  QCOMPARE(awaitTask(s.getCachedRecordById("products", "p1"))->value("stock").toInt(), 5);
  QCOMPARE(awaitTask(s.getPendingCount()), 2);
}

void LocalDbCacheTest::failedTransactionRollsBackFileAndMemory() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  awaitTask(s.cacheRecords("sales", {record("old", {{"total", 1}})}));
  QCOMPARE(awaitTask(s.getCachedRecords("sales")).size(), 1);

  QVERIFY_THROWS_EXCEPTION(DataFormatError, awaitTask(s.runInTransaction([](LocalStore& store) {
                             store.cache.updateCacheRecord("sales", "old", record("old", {{"total", 2}}));
                             store.cache.updateCacheRecord("sales", "new", record("new"));
                             store.queue.enqueueOperation("sales", "upsert", "new", record("new"));
                             throw DataFormatError("line without a product");
                           })));

  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM data_cache WHERE record_id = 'new'"), 0);
  QCOMPARE(countInFile(db.path(), "SELECT COUNT(*) FROM sync_queue"), 0);
  const QList<QJsonObject> sales = awaitTask(s.getCachedRecords("sales"));
  QCOMPARE(sales.size(), 1);
  QCOMPARE(sales.first().value("total").toInt(), 1);
  QVERIFY(!awaitTask(s.getCachedRecordById("sales", "new")));
}

QTEST_GUILESS_MAIN(LocalDbCacheTest)
// Enough sales that they are built on several threads; every write drops what was built of its record.
void LocalDbCacheTest::typedRecordsAreTheReadersAndFollowWrites() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  QList<QJsonObject> sales;
  for (int i = 0; i < 6000; ++i)
    sales.append(record(QStringLiteral("s%1").arg(i),
                        {{"customer_id", QStringLiteral("c%1").arg(i % 7)},
                         {"total", i * 1.5},
                         {"date", QStringLiteral("2024-01-01T10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))},
                         {"is_deleted", i % 10 == 0}}));
  awaitTask(s.cacheRecords("sales", sales));
  const auto totals = [](const QList<SaleModel>& list) {
    QList<double> values;
    for (const SaleModel& sale : list) values << sale.total;
    return values;
  };
  QList<SaleModel> expected;
  for (const QJsonObject& sale : awaitTask(s.getCachedRecords("sales"))) expected << SaleModel::fromMap(sale);
  QCOMPARE(totals(awaitTask(s.getTypedRecords<SaleModel>("sales", false))), totals(expected));
  QCOMPARE(awaitTask(s.getTypedRecords<SaleModel>("sales", true)).size(), 6000);

  QJsonObject changed = sales.at(3);
  changed.insert("total", -1);
  awaitTask(s.updateCacheRecord("sales", "s3", changed));
  const QList<SaleModel> ofOne = awaitTask(s.getTypedRecords<SaleModel>("sales", false, QStringLiteral("c3")));
  QCOMPARE(ofOne.first().total, -1.0);
  QVERIFY(std::all_of(ofOne.cbegin(), ofOne.cend(), [](const SaleModel& sale) { return sale.customerId == "c3"; }));

  // Ledger rows, read by person and in an order of their own, the way the ledger reads them.
  QList<QJsonObject> rows;
  for (int i = 0; i < 6000; ++i)
    rows.append(record(QStringLiteral("v%1").arg(i), {{"person_id", QStringLiteral("c%1").arg(i % 7)},
                                                      {"amount", i},
                                                      {"type", "payment"},
                                                      {"title", "دفعة"},
                                                      {"notes", QStringLiteral("بطاقة - s%1").arg(i)},
                                                      {"date", "2024-01-01T10:00:00"}}));
  awaitTask(s.cacheRecords("vault_transactions", rows));
  const QList<VaultTransactionModel> ledger = awaitTask(s.getTypedRecords<VaultTransactionModel>(
      "vault_transactions", false, std::nullopt,
      [](const VaultTransactionModel& a, const VaultTransactionModel& b) { return a.amount > b.amount; }));
  QCOMPARE(ledger.size(), 6000);
  QCOMPARE(ledger.first().amount, 5999.0);
  QCOMPARE(
      awaitTask(s.getTypedRecords<VaultTransactionModel>("vault_transactions", false, QStringLiteral("c2"))).size(),
      857);

  changed.insert("date", "yesterday");
  awaitTask(s.updateCacheRecord("sales", "s3", changed));
  QVERIFY_THROWS_EXCEPTION(DataFormatError, awaitTask(s.getTypedRecords<SaleModel>("sales", false)));
}

// A copy whose records have their typed form keeps no text of them: a reader of maps gets the stored documents, one by
// one for a few and in one pass for many, and a write's document once it is written.
void LocalDbCacheTest::mapsOfTypedRecordsAreReadAgainFromTheFile() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  QList<QJsonObject> sales;
  QList<QJsonObject> live;
  QList<QJsonObject> ofC3;
  for (int i = 0; i < 300; ++i) {
    sales.append(record(QStringLiteral("s%1").arg(i), {{"customer_id", QStringLiteral("c%1").arg(i % 7)},
                                                       {"total", i * 1.5},
                                                       {"serial_number", i + 1},
                                                       {"notes", QStringLiteral("بيع %1").arg(i)},
                                                       {"is_deleted", i % 10 == 0}}));
    if (i % 10 == 0) continue;
    live.append(sales.last());
    if (i % 7 == 3) ofC3.append(sales.last());
  }
  awaitTask(s.cacheRecords("sales", sales));
  QCOMPARE(awaitTask(s.getTypedRecords<SaleModel>("sales", true)).size(), 300);

  QCOMPARE(awaitTask(s.getCachedRecordById("sales", "s5")).value_or(QJsonObject()), sales.at(5));
  QCOMPARE(awaitTask(s.getCachedRecordById("sales", "s10", true)).value_or(QJsonObject()), sales.at(10));
  QCOMPARE(awaitTask(s.getCachedRecords("sales")), live);
  QCOMPARE(awaitTask(s.getAllCachedRecords("sales")), sales);
  QCOMPARE(awaitTask(s.getGroupRecords("sales", "c3")), ofC3);
  QCOMPARE(awaitTask(s.getNextSaleSerial(false, std::nullopt)), 301);

  QJsonObject changed = sales.at(5);
  changed.insert("total", -1);
  awaitTask(s.updateCacheRecord("sales", "s5", changed));
  QCOMPARE(awaitTask(s.getCachedRecordById("sales", "s5")).value_or(QJsonObject()), changed);
  QCOMPARE(awaitTask(s.getCachedRecords("sales")).at(4), changed);
  QCOMPARE(awaitTask(s.getTypedRecords<SaleModel>("sales", false)).at(4).total, -1.0);
  QCOMPARE(awaitTask(s.getCachedRecordById("sales", "s5")).value_or(QJsonObject()), changed);
}

// A whole-table read hands out the list the copy keeps: reads between writes share one list, a list handed out stays
// as it was when a write comes (the next read sees the write in a new list), and a reader that changes its list
// changes only its own.
void LocalDbCacheTest::listsHandedOutAreSharedAndNeverChange() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  QList<QJsonObject> sales;
  for (int i = 0; i < 5000; ++i)
    sales.append(record(QStringLiteral("s%1").arg(i), {{"total", i}, {"date", "2024-01-01T10:00:00"}}));
  awaitTask(s.cacheRecords("sales", sales));
  const QList<SaleModel> first = awaitTask(s.getTypedRecords<SaleModel>("sales", false));
  QCOMPARE(awaitTask(s.getTypedRecords<SaleModel>("sales", false)).constData(), first.constData());

  QList<SaleModel> mine = first;
  mine[3].total = 99;
  QCOMPARE(awaitTask(s.getTypedRecords<SaleModel>("sales", false)).at(3).total, 3.0);

  QJsonObject changed = sales.at(7);
  changed.insert("total", -1);
  awaitTask(s.updateCacheRecord("sales", "s7", changed));
  awaitTask(s.cacheRecords("sales", {record("s5000", {{"total", 5000}, {"date", "2024-01-02T10:00:00"}})}));
  const QList<SaleModel> after = awaitTask(s.getTypedRecords<SaleModel>("sales", false));
  QCOMPARE(first.size(), 5000);
  QCOMPARE(first.at(7).total, 7.0);
  QCOMPARE(after.size(), 5001);
  QCOMPARE(after.at(7).total, -1.0);
  QCOMPARE(after.last().total, 5000.0);

  // A list in another order is kept beside it; one customer's records are read apart and disturb neither.
  bool (*const newestFirst)(const SaleModel&, const SaleModel&) = [](const SaleModel& a, const SaleModel& b) {
    return a.date > b.date;
  };
  const QList<SaleModel> newest = awaitTask(s.getTypedRecords<SaleModel>("sales", false, std::nullopt, newestFirst));
  QCOMPARE(newest.first().total, 5000.0);
  QCOMPARE(awaitTask(s.getTypedRecords<SaleModel>("sales", false, QStringLiteral("nobody"))).size(), 0);
  QCOMPARE(awaitTask(s.getTypedRecords<SaleModel>("sales", false)).constData(), after.constData());
  QCOMPARE(awaitTask(s.getTypedRecords<SaleModel>("sales", false, std::nullopt, newestFirst)).constData(),
           newest.constData());
}

// A long table is read on several threads, a chunk at a time, and its typed records are built in one block that the
// first whole list then is, put in order: every list agrees with the maps, whichever is asked for first.
// A list read in an order is the cache-order list sorted stably, after writes that leave the order as it was or move a
// record in it, that give a record a key another holds, delete one or add one, one write or several, or more than are
// kept track of, with two orders kept at different times.
void LocalDbCacheTest::anOrderedListFollowsEveryWrite() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  const auto byName = [](const ProductModel& a, const ProductModel& b) { return a.name < b.name; };
  const auto product = [](const QString& id, const QString& name, double stock) {
    return record(id, {{"name", name}, {"stock", stock}});
  };
  awaitTask(s.cacheRecords("products", {product("p1", "شاي", 5), product("p2", "أرز", 3), product("p3", "سكر", 1),
                                        product("p4", "أرز", 7), product("p5", "ملح", 2)}));
  const auto names = [](const QList<ProductModel>& products) {
    QStringList result;
    for (const ProductModel& one : products) result << *one.id;
    return result;
  };
  using Before = bool (*)(const ProductModel&, const ProductModel&);
  const auto checkIn = [&](Before before) {
    QList<ProductModel> expected = awaitTask(s.getTypedRecords<ProductModel>("products", false));
    std::stable_sort(expected.begin(), expected.end(), before);
    QCOMPARE(names(awaitTask(s.getTypedRecords<ProductModel>("products", false, std::nullopt, before))),
             names(expected));
  };
  const auto check = [&] { checkIn(+byName); };
  // A second order, kept at other times than the first.
  const Before byStock = [](const ProductModel& a, const ProductModel& b) { return a.stock < b.stock; };
  check();
  checkIn(byStock);
  awaitTask(s.updateCacheRecord("products", "p3", product("p3", "سكر", 0)));
  check();
  // Between the two of that name in cache order, though after both in the last list.
  awaitTask(s.updateCacheRecord("products", "p3", product("p3", "أرز", 0)));
  check();
  awaitTask(s.updateCacheRecord("products", "p4", product("p4", "زيت", 7)));
  check();
  checkIn(byStock);
  // The first of the list moved to its end.
  awaitTask(s.updateCacheRecord("products", "p2", product("p2", "يانسون", 9)));
  check();
  // Several writes before the next list: one to the front, one left where it was.
  awaitTask(s.updateCacheRecord("products", "p5", product("p5", "آس", 2)));
  awaitTask(s.updateCacheRecord("products", "p3", product("p3", "أرز", 4)));
  check();
  checkIn(byStock);
  awaitTask(s.softDeleteCacheRecord("products", "p2"));
  check();
  awaitTask(s.cacheRecords("products", {product("p6", "أرز", 1)}));
  check();
  // More writes than are kept track of: every record is checked.
  for (int i = 0; i < 40; ++i)
    awaitTask(
        s.updateCacheRecord("products", QStringLiteral("p%1").arg(1 + i % 6 % 5),
                            product(QStringLiteral("p%1").arg(1 + i % 6 % 5), QString(QChar(0x0628 + i % 7)), i)));
  check();
  checkIn(byStock);
}

void LocalDbCacheTest::firstListsOfALongTableFollowTheMaps_data() {
  QTest::addColumn<int>("askedFirst");
  QTest::newRow("live records first") << 0;
  QTest::newRow("every record first") << 1;
  QTest::newRow("newest first, first") << 2;
}

void LocalDbCacheTest::firstListsOfALongTableFollowTheMaps() {
  QFETCH(int, askedFirst);
  TemporaryStore db;
  LocalDbService& s = *db.service;
  QList<QJsonObject> sales;
  for (int i = 0; i < 9000; ++i)
    sales.append(record(QStringLiteral("s%1").arg(i),
                        {{"total", i},
                         {"date", QStringLiteral("2024-01-%1T10:00:00").arg(1 + i * 7 % 28, 2, 10, QLatin1Char('0'))},
                         {"is_deleted", i % 9 == 0}}));
  awaitTask(s.cacheRecords("sales", sales));

  QList<double> every;
  QList<double> live;
  QList<std::pair<QString, double>> byDate;
  for (const QJsonObject& sale : sales) {
    const double total = sale.value("total").toDouble();
    every << total;
    if (sale.value("is_deleted").toBool()) continue;
    live << total;
    byDate.append({sale.value("date").toString(), total});
  }
  std::stable_sort(byDate.begin(), byDate.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  QList<double> newest;
  for (const auto& sale : byDate) newest << sale.second;

  bool (*const newestFirst)(const SaleModel&, const SaleModel&) = [](const SaleModel& a, const SaleModel& b) {
    return a.date > b.date;
  };
  const auto totals = [&s, newestFirst](int kind) {
    const QList<SaleModel> list =
        awaitTask(s.getTypedRecords<SaleModel>("sales", kind == 1, std::nullopt, kind == 2 ? newestFirst : nullptr));
    QList<double> values;
    for (const SaleModel& sale : list) values << sale.total;
    return values;
  };
  const QList<QList<double>> expected{live, every, newest};
  QCOMPARE(totals(askedFirst), expected.at(askedFirst));
  for (int kind = 0; kind < 3; ++kind) QCOMPARE(totals(kind), expected.at(kind));
}

// The helper threads read what is committed; a load in a transaction that has written the cache reads through the
// transaction's own connection, so it sees those writes.
void LocalDbCacheTest::loadInATransactionSeesItsWrites() {
  TemporaryStore db;
  LocalDbService& s = *db.service;
  QList<QJsonObject> sales;
  for (int i = 0; i < 6000; ++i) sales.append(record(QStringLiteral("s%1").arg(i), {{"total", i}}));
  awaitTask(s.cacheRecords("sales", sales));

  const qsizetype listed = awaitTask(s.runInTransaction([](LocalStore& store) {
    store.cache.updateCacheRecord("sales", "new", record("new", {{"total", -1}}));
    return store.cache.getTypedRecords<SaleModel>("sales", false, std::nullopt).size();
  }));
  QCOMPARE(listed, 6001);
  QCOMPARE(awaitTask(s.getTypedRecords<SaleModel>("sales", false)).last().total, -1.0);
}

#include "tst_local_db_cache.moc"
