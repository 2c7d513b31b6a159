#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/errors.h"
#include "data/models/record_id.h"
#include "fake_device_information.h"
#include "platform/key_value_store.h"
#include "services/devices/device_service.h"
#include "services/localdb/sync_operations.h"
#include "services/localdb/sync_queue_store.h"
#include "services/repository/local_repository.h"
#include "services/rules/warehouse_stock_rule.h"
#include "services/sync/queue_push.h"
#include "sync_device.h"

namespace {

// One change of +3 as this build sends it: the warehouse's delta, then the product's own, each under its own id.
QCoro::Task<> sendChange(BackendClient* client) {
  const QJsonObject warehouse{{"p_operation_id", newRecordId()},
                              {"p_warehouse_id", "wa"},
                              {"p_product_id", "p1"},
                              {"p_delta", 3},
                              {"p_product_pending", true}};
  co_await client->rpc(QStringLiteral("apply_warehouse_stock_delta"), warehouse);
  const QJsonObject product{{"p_operation_id", newRecordId()}, {"p_product_id", "p1"}, {"p_delta", 3}};
  co_await client->rpc(QStringLiteral("apply_product_stock_delta"), product);
}

// What the backend offers for stock changes: the batch procedure, the single-change procedures only (an older
// backend), or neither (the push reads and writes the rows itself).
enum class Procedures { Batches, Calls, ByHand };

}  // namespace

Q_DECLARE_METATYPE(Procedures)

// Stock changes pushed as deltas to the real local backend: applied once under their operation id, and following
// one rule for warehouse rows whether the backend's stock procedures apply them (in batches or one call each) or, on
// a backend without them, the push reads and writes the rows itself.
class SyncStockDeltasTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error())); }

  void cleanup() {
    m_device.reset();
    sql("truncate public.products, public.warehouse_stocks, public.applied_stock_operations, public.warehouses, "
        "public.sales, public.sale_items, public.purchases, public.purchase_items, public.item_movements cascade");
  }

  void deltaSentAgainAfterAnInterruptedMarkChangesStockOnce() {
    useProcedures(Procedures::Batches);
    sql("insert into public.products (id, user_id, name, stock) values ('p1', '" + m_device->storeId() +
        "', 'شاي', 10)");
    m_device->queue("products", SyncOperation::kStockDelta, newRecordId(),
                    {{"product_id", "p1"}, {"delta", -3}, {"reason", "sale"}});
    m_device->queue("warehouse_stocks", SyncOperation::kStockDelta, newRecordId(),
                    WarehouseStockRule::deltaPayload("w1", "p1", -3, "sale", false));

    // The backend applies the first change, then the device fails to record that it was sent.
    AppDatabase& file = m_device->store.service->database();
    awaitTask(
        file.execute(QStringLiteral("CREATE TEMP TRIGGER refuse_marks BEFORE UPDATE OF is_synced ON sync_queue "
                                    "BEGIN SELECT RAISE(ABORT, 'the disk refused the write'); END;")));
    const std::exception_ptr failure = failureOf(m_device->sync->pushPendingOperations());
    QVERIFY(failure);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, std::rethrow_exception(failure));
    QCOMPARE(sql("select stock from public.products"), QStringLiteral("7"));
    awaitTask(file.execute(QStringLiteral("DROP TRIGGER refuse_marks;")));

    QCOMPARE(m_device->push(), (QStringList{"products", "warehouse_stocks"}));
    QCOMPARE(sql("select stock from public.products"), QStringLiteral("7"));
    QCOMPARE(sql("select warehouse_id, stock from public.warehouse_stocks"), QStringLiteral("w1|7"));
    QVERIFY(awaitTask(m_device->store.service->getPendingOperations()).isEmpty());
  }

  // Changes arriving at once on a product without rows: the default warehouse's first row starts from its share
  // once, and every change counts once.
  void concurrentChangesAllCountOnTheBackend() {
    useProcedures(Procedures::Batches);
    const QString store = m_device->storeId();
    sql(QStringLiteral("insert into public.warehouses (id, user_id, name, is_default) values ('wa', '%1', 'A', true)")
            .arg(store));
    sql(QStringLiteral("insert into public.products (id, user_id, name, stock) values ('p1', '%1', 'شاي', 10)")
            .arg(store));
    std::vector<QCoro::Task<>> running;
    for (int i = 0; i < 200; ++i) running.push_back(sendChange(m_device->client.get()));
    for (QCoro::Task<>& change : running) awaitTask(std::move(change));
    QCOMPARE(sql("select warehouse_id, stock from public.warehouse_stocks"), QStringLiteral("wa|610"));
    QCOMPARE(sql("select stock from public.products"), QStringLiteral("610"));
  }

  // The same change sent many times at once (a push's lost answer, sent again while the first still runs) is
  // applied once: its operation id is claimed by one call only.
  void oneChangeSentManyTimesAtOnceCountsOnce() {
    useProcedures(Procedures::Batches);
    sql(QStringLiteral("insert into public.products (id, user_id, name, stock) values ('p1', '%1', 'شاي', 10)")
            .arg(m_device->storeId()));
    const QJsonObject change{{"p_operation_id", newRecordId()}, {"p_product_id", "p1"}, {"p_delta", -4}};
    std::vector<QCoro::Task<QJsonValue>> running;
    for (int i = 0; i < 20; ++i)
      running.push_back(m_device->client->rpc(QStringLiteral("apply_product_stock_delta"), change));
    int applied = 0;
    for (QCoro::Task<QJsonValue>& call : running) applied += awaitTask(std::move(call)).toBool() ? 1 : 0;
    QCOMPARE(applied, 1);
    QCOMPARE(sql("select stock from public.products"), QStringLiteral("6"));
  }

  // The push sends the deltas of different products together (in one batch, or one call each on several calls at
  // once), and a product's own in queue order: a warehouse row kept within its bounds ends where the order of its
  // changes leads (5, then 0 rather than -5, then 3). The changes span more than one batch.
  void aProductsDeltasKeepTheirOrderAmongOthersSentTogether_data() {
    QTest::addColumn<Procedures>("procedures");
    QTest::newRow("batches") << Procedures::Batches;
    QTest::newRow("one call each") << Procedures::Calls;
  }
  void aProductsDeltasKeepTheirOrderAmongOthersSentTogether() {
    QFETCH(Procedures, procedures);
    useProcedures(procedures);
    const QString store = m_device->storeId();
    constexpr int kProducts = 3 * QueuePush::kDeltasInFlight;
    for (int p = 0; p < kProducts; ++p)
      sql(QStringLiteral("insert into public.products (id, user_id, name, stock) values ('p%2', '%1', 'شاي', 0);"
                         "insert into public.warehouse_stocks (user_id, warehouse_id, product_id, stock) "
                         "values ('%1', 'w1', 'p%2', 0)")
              .arg(store)
              .arg(p));
    for (int p = 0; p < kProducts; ++p) {
      for (const int delta : {5, -10, 3})
        m_device->queue("warehouse_stocks", SyncOperation::kStockDelta, newRecordId(),
                        WarehouseStockRule::deltaPayload("w1", QStringLiteral("p%1").arg(p), delta, "sale", false));
    }

    QCOMPARE(m_device->push(), QStringList{"warehouse_stocks"});
    QCOMPARE(sql("select count(*), min(stock), max(stock) from public.warehouse_stocks"),
             QStringLiteral("%1|3|3").arg(kProducts));
    QCOMPARE(sql("select count(*) from public.applied_stock_operations"), QString::number(3 * kProducts));
    QVERIFY(awaitTask(m_device->store.service->getPendingOperations()).isEmpty());
  }

  // Each change of a batch is judged on its own: one the backend refuses (a sale's change naming no sale of the
  // store) stays in the queue as failed, one of a product the backend lacks waits for it, and the others of the
  // same request are applied and marked sent.
  void aChangeRefusedLeavesTheOthersOfItsBatchApplied() {
    useProcedures(Procedures::Batches);
    sql(QStringLiteral("insert into public.products (id, user_id, name, stock) values ('p1', '%1', 'شاي', 10), "
                       "('p2', '%1', 'سكر', 10)")
            .arg(m_device->storeId()));
    m_device->queue("products", SyncOperation::kStockDelta, newRecordId(),
                    {{"product_id", "p1"}, {"delta", -1}, {"reason", "manual_adjustment"}});
    m_device->queue("products", SyncOperation::kStockDelta, newRecordId(),
                    {{"product_id", "p1"}, {"delta", -4}, {"kind", "sale"}, {"invoice_id", "not-sent"}});
    m_device->queue("products", SyncOperation::kStockDelta, newRecordId(),
                    {{"product_id", "p9"}, {"delta", 3}, {"reason", "manual_adjustment"}});
    m_device->queue("products", SyncOperation::kStockDelta, newRecordId(),
                    {{"product_id", "p2"}, {"delta", 2}, {"reason", "manual_adjustment"}});

    m_device->push();
    QCOMPARE(sql("select id, stock from public.products order by id"), QStringLiteral("p1|9\np2|12"));
    QStringList states;
    for (const QVariantMap& row : m_device->queueRows())
      states << QStringLiteral("%1/%2").arg(row["is_synced"].toBool()).arg(row["retry_count"].toInt());
    QCOMPARE(states, (QStringList{"1/0", QStringLiteral("0/%1").arg(SyncQueueStore::kRetryLimit), "0/1", "1/0"}));
  }

  // The same changes, written on the device and then pushed: a purchase into a product that has no row yet, a sale
  // from a second warehouse, and a count that would take a row below zero. The device's rows and the backend's
  // come out the same.
  void deviceAndBackendKeepTheSameRows_data() {
    QTest::addColumn<Procedures>("procedures");
    QTest::newRow("procedures") << Procedures::Batches;
    QTest::newRow("by hand") << Procedures::ByHand;
  }
  void deviceAndBackendKeepTheSameRows() {
    QFETCH(Procedures, procedures);
    useProcedures(procedures);
    const QString store = m_device->storeId();
    const QJsonObject product{{"id", "p1"}, {"name", "شاي"}, {"price", 10}, {"cost_price", 6}, {"stock", 10}};
    sql(QStringLiteral("insert into public.warehouses (id, user_id, name, is_default) values ('wa', '%1', 'A', true), "
                       "('wb', '%1', 'B', false)")
            .arg(store));
    sql(QStringLiteral("insert into public.products (id, user_id, name, price, cost_price, stock) "
                       "values ('p1', '%1', 'شاي', 10, 6, 10)")
            .arg(store));
    m_device->cache("warehouses", {{"id", "wa"}, {"name", "A"}, {"is_default", true}});
    m_device->cache("warehouses", {{"id", "wb"}, {"name", "B"}});
    m_device->cache("products", product);

    LocalRepository& repo = m_device->repository();
    PurchaseItemModel bought;
    bought.productId = QStringLiteral("p1");
    bought.productName = QStringLiteral("شاي");
    bought.quantity = 5;
    bought.costPrice = 6;
    PurchaseModel purchase;
    purchase.total = 30;
    awaitTask(repo.performAtomicPurchaseInsertion(QStringLiteral("wa"), {bought}, purchase, std::nullopt));
    SaleItemModel sold;
    sold.productId = QStringLiteral("p1");
    sold.productName = QStringLiteral("شاي");
    sold.quantity = 3;
    sold.price = 10;
    SaleModel sale;
    sale.total = 30;
    awaitTask(repo.performAtomicSaleInsertion(QStringLiteral("wb"), {sold}, sale, std::nullopt));
    awaitTask(repo.adjustProductStockAtomic("p1", "count", "adjustment", QStringLiteral("wa"), -10, 0));

    // wa starts at its share of 10 plus the purchase's 5, wb at the sale's -3 kept at 0, and the count takes wa to 5.
    QStringList onDevice;
    for (const WarehouseStockModel& row : awaitTask(repo.getAllWarehouseStocks()))
      onDevice << row.warehouseId + u'|' + QString::number(row.stock);
    onDevice.sort();
    QCOMPARE(onDevice, (QStringList{"wa|5", "wb|0"}));
    QCOMPARE(awaitTask(repo.getProduct(QStringLiteral("p1")))->stock, 2.0);
    m_device->push();
    QVERIFY(awaitTask(m_device->store.service->getPendingOperations()).isEmpty());
    QCOMPARE(sql("select warehouse_id, stock from public.warehouse_stocks order by warehouse_id"),
             onDevice.join(u'\n'));
    QCOMPARE(sql("select stock from public.products"), QStringLiteral("2"));
  }

  // A change queued by this build sends the warehouse's delta ahead of the product's own, and a row the warehouse
  // does not have yet starts from its share; a change queued by earlier builds (the product's delta first) keeps the
  // rule those builds rely on.
  void warehouseRowsFollowOneRule_data() {
    QTest::addColumn<Procedures>("procedures");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<double>("productStock");  // on the backend before the change; -1: the backend lacks it
    QTest::addColumn<QStringList>("rows");     // warehouse rows of the product before: "warehouse=stock"
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<double>("delta");
    QTest::addColumn<QString>("expected");  // "warehouse row stock|product stock"

    for (const Procedures procedures : {Procedures::Batches, Procedures::ByHand}) {
      const QString mode =
          procedures == Procedures::Batches ? QStringLiteral("procedures: ") : QStringLiteral("by hand: ");
      const auto row = [&](const char* name) -> QTestData& {
        return QTest::newRow(qPrintable(mode + QLatin1String(name)));
      };
      row("default, no rows: share 25 less 5")
          << procedures << true << 25.0 << QStringList{} << "wa" << -5.0 << "20|20";
      row("default beside another row: share 1 less 3 stays at zero")
          << procedures << true << 5.0 << QStringList{"wb=4"} << "wa" << -3.0 << "0|2";
      row("default beside another row: share 6 plus 1")
          << procedures << true << 10.0 << QStringList{"wb=4"} << "wa" << 1.0 << "7|11";
      row("another warehouse starts at the delta")
          << procedures << true << 10.0 << QStringList{} << "wb" << 4.0 << "4|14";
      row("a row found moves") << procedures << true << 20.0 << QStringList{"wa=8"} << "wa" << -3.0 << "5|17";
      row("a row stays at zero") << procedures << true << 10.0 << QStringList{"wa=2"} << "wa" << -5.0 << "0|5";
      row("a row stays below the limit") << procedures << true << 10.0 << QStringList{"wa=999998"} << "wa" << 5.0
                                         << "999999|15";
      row("a product the backend lacks") << procedures << true << -1.0 << QStringList{} << "wa" << -5.0 << "0|";
      row("earlier build: first row starts at the product's stock")
          << procedures << false << 25.0 << QStringList{} << "wa" << -5.0 << "20|20";
      row("earlier build: a further warehouse starts at the delta")
          << procedures << false << 10.0 << QStringList{"wa=10"} << "wb" << 4.0 << "4|14";
    }
  }

  void warehouseRowsFollowOneRule() {
    QFETCH(Procedures, procedures);
    QFETCH(bool, pending);
    QFETCH(double, productStock);
    QFETCH(QStringList, rows);
    QFETCH(QString, warehouse);
    QFETCH(double, delta);
    QFETCH(QString, expected);
    useProcedures(procedures);
    const QString store = m_device->storeId();
    sql(QStringLiteral("insert into public.warehouses (id, user_id, name, is_default) values ('wa', '%1', 'A', true), "
                       "('wb', '%1', 'B', false)")
            .arg(store));
    if (productStock >= 0)
      sql(QStringLiteral("insert into public.products (id, user_id, name, stock) values ('p1', '%1', 'شاي', %2)")
              .arg(store)
              .arg(productStock));
    for (const QString& row : rows)
      sql(QStringLiteral("insert into public.warehouse_stocks (user_id, warehouse_id, product_id, stock) "
                         "values ('%1', '%2', 'p1', %3)")
              .arg(store, row.section('=', 0, 0), row.section('=', 1)));
    const auto queueProduct = [&] {
      m_device->queue("products", SyncOperation::kStockDelta, newRecordId(),
                      {{"product_id", "p1"}, {"delta", delta}, {"reason", "manual_adjustment"}});
    };
    if (!pending) queueProduct();
    m_device->queue("warehouse_stocks", SyncOperation::kStockDelta, newRecordId(),
                    WarehouseStockRule::deltaPayload(warehouse, "p1", delta, "adjustment", pending));
    if (pending) queueProduct();

    m_device->push();
    const QString rowStock =
        sql(QStringLiteral("select stock from public.warehouse_stocks where warehouse_id = '%1'").arg(warehouse));
    QCOMPARE(rowStock + '|' + sql("select stock from public.products"), expected);
    // A change of a product the backend lacks waits for the product instead of being lost.
    const QList<QVariantMap> queue = m_device->queueRows();
    const QVariantMap& productChange = queue[pending ? 1 : 0];
    QCOMPARE(productChange["is_synced"].toBool(), productStock >= 0);
    QCOMPARE(productChange["retry_count"].toInt(), productStock >= 0 ? 0 : 1);
    QVERIFY(queue[pending ? 0 : 1]["is_synced"].toBool());
  }

 private:
  // A device of a new store, on a server that offers the stock procedures named.
  void useProcedures(Procedures procedures) {
    if (procedures != m_procedures) {
      const QStringList env{
          QStringLiteral("ZELMORA_BACKEND_HIDE_STOCK_PROCEDURES=%1").arg(procedures == Procedures::ByHand),
          QStringLiteral("ZELMORA_BACKEND_HIDE_STOCK_BATCHES=%1").arg(procedures == Procedures::Calls)};
      QVERIFY2(m_fixture.backend.restartServer(env), qPrintable(m_fixture.backend.error()));
      m_procedures = procedures;
    }
    static int owners = 0;
    m_device =
        std::make_unique<SyncDevice>(m_fixture.ownerClient(QStringLiteral("stock-%1@shop.example").arg(++owners)));
    // The owner's profile, which invoices and transfers name as their creator.
    sql(QStringLiteral("insert into public.profiles (id) values ('%1')").arg(m_device->storeId()));
  }

  QString sql(const QString& query) { return m_fixture.backend.sql(query); }

  BackendClientFixture m_fixture;
  std::unique_ptr<SyncDevice> m_device;
  Procedures m_procedures = Procedures::Batches;
};

QTEST_GUILESS_MAIN(SyncStockDeltasTest)
#include "tst_sync_stock_deltas.moc"
