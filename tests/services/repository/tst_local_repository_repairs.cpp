#include <QSemaphore>

#include "backend_client_fixture.h"
#include "repository_fixture.h"

namespace {

QString day(int d) {
  return QStringLiteral("2024-02-%1T09:00:00.000").arg(d, 2, 10, QLatin1Char('0'));
}

const QString kCash = QStringLiteral("نقداً");

QHash<QString, SaleModel> byId(const QList<SaleModel>& sales) {
  QHash<QString, SaleModel> map;
  for (const SaleModel& sale : sales) map.insert(sale.id.value_or(QString()), sale);
  return map;
}

}  // namespace

// The once-per-run repairs of the sales list and the one fetch of warehouses into an empty cache. None of them
// queues anything: cleanup() checks the queue after every test.
class LocalRepositoryRepairsTest : public QObject, public RepositoryFixture {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(m_server.start(), qPrintable(m_server.backend.error()));
    m_owner = m_server.ownerClient(QStringLiteral("repository@shop.example"));
    setUpRepository(m_owner.get());
  }
  void init() { resetRepository(); }
  void cleanup() { QVERIFY(queued().isEmpty()); }

  void paymentMethodFromVaultNotes() {
    seed("sales",
         {
             {{"id", "a"}, {"payment_method", kCash}, {"amount_paid", 50}, {"serial_number", 1}, {"user_id", "u"}},
             {{"id", "b"}, {"payment_method", kCash}, {"serial_number", 2}},
             {{"id", "x - y"}, {"payment_method", ""}, {"serial_number", 3}},
             {{"id", "d"}, {"payment_method", kCash}, {"serial_number", 4}},
         });
    seed("vault_transactions", {
                                   {{"id", "v1"}, {"notes", "بطاقة - a"}},
                                   {{"id", "v2"}, {"notes", kCash + " - b"}},
                                   {{"id", "v3"}, {"notes", "تحويل"}},
                                   {{"id", "v4"}, {"notes", " محفظة  - x - y "}},
                                   {{"id", "v5"}, {"notes", "بطاقة - d"}},
                                   {{"id", "v6"}, {"notes", "تحويل - d"}},
                                   {{"id", "v7"}, {"notes", "شيك - b"}, {"is_deleted", true}},
                                   {{"id", "v8"}, {"notes", "شيك - nowhere"}},
                               });
    const auto sales = byId(awaitTask(repo->getSales()));
    QCOMPARE(sales["a"].paymentMethod, QStringLiteral("بطاقة"));
    QCOMPARE(sales["b"].paymentMethod, kCash);
    QCOMPARE(sales["x - y"].paymentMethod, QStringLiteral("محفظة"));  // a sale id with " - " is rebuilt whole
    QCOMPARE(sales["d"].paymentMethod, QStringLiteral("تحويل"));      // the last differing row wins

    // Written to the cache, changing only the payment method.
    const QJsonObject stored = cached("sales", "a").value();
    QCOMPARE(stored.value("payment_method").toString(), QStringLiteral("بطاقة"));
    QCOMPARE(stored.value("user_id").toString(), QStringLiteral("u"));
    QVERIFY(!stored.contains("updated_at"));
    QCOMPARE(cached("sales", "d")->value("payment_method").toString(), QStringLiteral("تحويل"));
  }

  void paymentMethodRepairNeedsAPaidCashSale() {
    seed("sales", {{{"id", "a"}, {"payment_method", "بطاقة"}, {"amount_paid", 50}, {"serial_number", 1}},
                   {{"id", "b"}, {"payment_method", kCash}, {"amount_paid", 0}, {"serial_number", 2}}});
    seed("vault_transactions", {{{"id", "v1"}, {"notes", "تحويل - a"}}});
    QCOMPARE(byId(awaitTask(repo->getSales()))["a"].paymentMethod, QStringLiteral("بطاقة"));
    QCOMPARE(cached("sales", "a")->value("payment_method").toString(), QStringLiteral("بطاقة"));
  }

  void serialsFollowTheHighestInDateOrder() {
    seed("sales", {
                      {{"id", "n41"}, {"serial_number", 41}, {"date", day(1)}, {"device_prefix", "AB"}},
                      {{"id", "q99"}, {"serial_number", 99}, {"date", day(2)}, {"is_quotation", true}},
                      {{"id", "q0"}, {"date", day(3)}, {"is_quotation", true}},
                      {{"id", "late"}, {"date", day(9)}, {"device_prefix", "X"}},
                      {{"id", "early"}, {"date", day(4)}},
                      {{"id", "middle"}, {"serial_number", 0}, {"date", day(6)}, {"device_prefix", "AB"}},
                  });
    const auto sales = byId(awaitTask(repo->getSales()));
    QCOMPARE(sales["early"].serialNumber, 42);
    QCOMPARE(sales["middle"].serialNumber, 43);
    QCOMPARE(sales["late"].serialNumber, 44);
    QCOMPARE(sales["q0"].serialNumber, 0);  // quotations are neither numbered nor counted
    QCOMPARE(sales["q99"].serialNumber, 99);
    QCOMPARE(cached("sales", "late")->value("serial_number").toInt(), 44);
    QCOMPARE(cached("sales", "q0")->value("serial_number"), QJsonValue(QJsonValue::Undefined));
  }

  void serialRepairCountsDeletedSalesOnlyWhenReadWithThem_data() {
    QTest::addColumn<bool>("includeDeleted");
    QTest::addColumn<int>("liveSerial");
    QTest::newRow("first read without deleted") << false << 6;
    QTest::newRow("first read with deleted") << true << 7;
  }
  void serialRepairCountsDeletedSalesOnlyWhenReadWithThem() {
    QFETCH(bool, includeDeleted);
    QFETCH(int, liveSerial);
    seed("sales", {{{"id", "five"}, {"serial_number", 5}, {"date", day(1)}},
                   {{"id", "gone"}, {"date", day(2)}, {"is_deleted", true}},
                   {{"id", "live"}, {"date", day(3)}}});
    awaitTask(repo->getSales(std::nullopt, std::nullopt, includeDeleted));
    QCOMPARE(cached("sales", "live")->value("serial_number").toInt(), liveSerial);
    QCOMPARE(cached("sales", "gone")->value("serial_number").toInt(), includeDeleted ? 6 : 0);
  }

  void repairsRunOncePerRun() {
    seed("sales", {{{"id", "s1"}, {"serial_number", 1}, {"payment_method", kCash}, {"amount_paid", 5}}});
    awaitTask(repo->getSales("nobody"));  // whatever its filters, the first call runs the repairs

    seed("sales", {{{"id", "s2"}, {"payment_method", kCash}, {"amount_paid", 5}, {"date", day(5)}}});
    seed("vault_transactions", {{{"id", "v1"}, {"notes", "بطاقة - s2"}}});
    const auto again = byId(awaitTask(repo->getSales()));
    QCOMPARE(again["s2"].serialNumber, 0);
    QCOMPARE(again["s2"].paymentMethod, kCash);

    repo->resetMaintenanceFlags();
    const auto afterReset = byId(awaitTask(repo->getSales()));
    QCOMPARE(afterReset["s2"].serialNumber, 2);
    QCOMPARE(afterReset["s2"].paymentMethod, QStringLiteral("بطاقة"));
  }

  // The repair reads the document again just before writing it, so an edit that lands while it runs is kept. The
  // sale has its balance snapshot, so no backfill runs first and the edit lands between the repair's read of the
  // list and its write.
  void repairKeepsAnEditMadeMeanwhile() {
    const QJsonObject document{{"id", "s1"}, {"serial_number", 1},    {"payment_method", kCash}, {"amount_paid", 5},
                               {"total", 5}, {"previous_balance", 0}, {"balance_after", 0}};
    seed("sales", {document});
    seed("vault_transactions", {{{"id", "v1"}, {"notes", "بطاقة - s1"}}});
    SaleModel edited = SaleModel::fromMap(document);
    edited.total = 80;
    // The worker runs jobs one at a time in the order sent. Held while both tasks send their first job, it runs the
    // repair's read of the list, then the edit's write, and only after that the repair's read of the vault and its
    // write; left free, the repair could run through before the edit was even sent.
    auto gate = std::make_shared<QSemaphore>();
    QCoro::Task<> held = db->database().run([gate](SqliteConnection&) { gate->acquire(); });
    QCoro::Task<QList<SaleModel>> reading = repo->getSales();
    QCoro::Task<> editing = repo->updateSale(edited);
    gate->release();
    awaitTask(std::move(held));
    awaitTask(std::move(reading));
    awaitTask(std::move(editing));

    const QJsonObject stored = cached("sales", "s1").value();
    QCOMPARE(stored.value("total").toDouble(), 80.0);
    QCOMPARE(stored.value("payment_method").toString(), QStringLiteral("بطاقة"));
    QCOMPARE(queued().size(), 1);  // the edit's own operation; the repair queued nothing
    awaitTask(db->clearAllData());
  }

  void warehousesFetchedOnceIntoAnEmptyCache() {
    setBackendWarehouses({QJsonObject{{"id", "a"}, {"name", "A"}, {"is_default", true}},
                          QJsonObject{{"id", "c"}, {"name", "C"}, {"is_default", false}},
                          QJsonObject{{"id", "b"}, {"name", "B"}, {"is_default", false}}});
    const QList<WarehouseModel> fetched = awaitTask(repo->getWarehouses());
    QCOMPARE(fetched.size(), 3);
    QCOMPARE(fetched[1].id, QStringLiteral("c"));  // the backend's order
    QCOMPARE(cachedTable("warehouses").size(), 3);
    QCOMPARE(cached("warehouses", "a")->value("is_default").toBool(), true);

    QCOMPARE(awaitTask(repo->getWarehouses()).size(), 3);
    QCOMPARE(warehouseRequests, 1);
  }

  void emptyBackendAnswerIsNotAskedAgainUntilReset() {
    QVERIFY(awaitTask(repo->getWarehouses()).isEmpty());
    QVERIFY(awaitTask(repo->getWarehouses()).isEmpty());
    QCOMPARE(warehouseRequests, 1);

    repo->resetMaintenanceFlags();
    setBackendWarehouses({QJsonObject{{"id", "w"}, {"name", "W"}}});
    QCOMPARE(awaitTask(repo->getWarehouses()).size(), 1);
    QCOMPARE(warehouseRequests, 2);
  }

  void cachedWarehousesCountAsTried() {
    seed("warehouses", {{{"id", "w"}, {"name", "W"}}, {{"id", "old"}, {"name", "O"}, {"is_deleted", true}}});
    QCOMPARE(awaitTask(repo->getWarehouses()).size(), 1);
    awaitTask(db->clearTableCache("warehouses"));
    setBackendWarehouses({QJsonObject{{"id", "x"}, {"name", "X"}}});
    QVERIFY(awaitTask(repo->getWarehouses()).isEmpty());
    QCOMPARE(warehouseRequests, 0);
  }

  void badWarehouseDocumentGivesAnEmptyList() {
    seed("warehouses", {{{"id", "w"}, {"name", "W"}, {"is_default", 1}}});
    QVERIFY(awaitTask(repo->getWarehouses()).isEmpty());
  }

 private:
  BackendClientFixture m_server;
  std::unique_ptr<BackendClient> m_owner;
};

QTEST_GUILESS_MAIN(LocalRepositoryRepairsTest)
#include "tst_local_repository_repairs.moc"
