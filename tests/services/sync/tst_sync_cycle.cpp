#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/clock.h"
#include "core/service_locator.h"
#include "log_capture.h"
#include "sale_lines.h"
#include "services/localdb/sync_operations.h"
#include "services/settings/settings_service.h"
#include "sync_device.h"

namespace {

SaleModel sale(double total, std::optional<QString> customerId = std::nullopt) {
  SaleModel result;
  result.devicePrefix = QStringLiteral("A");
  result.serialNumber = 0;
  result.date = DateTime::now();
  result.total = total;
  result.customerId = std::move(customerId);
  return result;
}

double stockOf(const QJsonObject& record) {
  return record.value("stock").toDouble();
}

}  // namespace

// Sync cycles of two devices of one store, each with its own SQLite file, against the real local backend: what
// one device sells reaches the other with its stock and balances, stock sold on both stays right, pulled stock keeps
// the changes still waiting to be pushed, and a reset of the store on the backend reaches its staff devices.
class SyncCycleTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error())); }

  void init() {
    static int stores = 0;
    m_email = QStringLiteral("cycle-%1@shop.example").arg(++stores);
    m_a = std::make_unique<SyncDevice>(m_fixture.ownerClient(m_email));
    auto second = m_fixture.client();
    awaitTask(second->auth()->signInWithPassword(m_email, QStringLiteral("secret-pass")));
    m_b = std::make_unique<SyncDevice>(std::move(second));
    const QString store = m_a->storeId();
    sql(QStringLiteral("insert into public.warehouses (id, user_id, name, is_default) values ('w1', '%1', 'الرئيسي', "
                       "true);"
                       "insert into public.products (id, user_id, name, price, cost_price, stock, conversion_factor) "
                       "values ('tea', '%1', 'شاي', 7, 5, 100, 12), ('sugar', '%1', 'سكر', 7, 5, 50, 1);"
                       "insert into public.persons (id, user_id, name, type, opening_balance, balance) "
                       "values ('c1', '%1', 'سامي', 'customer', 10, 10);"
                       "insert into public.profiles (id) values ('%1');")
            .arg(store));
  }

  void cleanup() {
    m_a.reset();
    m_b.reset();
    Clock::reset();
    sql("truncate public.categories, public.persons, public.products, public.warehouses, public.sales, "
        "public.sale_items, public.purchases, public.purchase_items, public.expenses, public.vault_transactions, "
        "public.warehouse_stocks, public.item_movements, public.applied_stock_operations, public.system_settings "
        "cascade");
  }

  // A sells offline: the sale goes out by itself once the backend is back in reach (the cycle that reachability
  // starts), and a sale made while in reach goes out by the push-only cycle 3 s after the last queue change. B's
  // next cycle shows both, with their lines, the customer's balance and the stock exactly as on A.
  void salesReachTheOtherDevice() {
    Clock::setFixed(QDateTime::currentDateTimeUtc());
    m_a->runCycle();
    m_b->runCycle();
    QCOMPARE(stockOf(m_b->cached("products", "tea")), 100.0);
    m_a->sync->onInit();
    QSignalSpy syncing(m_a->sync.get(), &SyncService::isSyncingChanged);

    m_a->setBackendInReach(false);
    VaultTransactionModel payment;
    payment.title = QStringLiteral("دفعة");
    payment.amount = 20;
    payment.type = QStringLiteral("sale");
    payment.personId = QStringLiteral("c1");
    m_a->requests.clear();
    const auto written = awaitTask(m_a->repository().performAtomicSaleInsertion(
        std::nullopt, {saleLine("tea", 1, true), saleLine("sugar", 3)}, sale(105, QStringLiteral("c1")), payment));
    const QString offlineSale = *written.sale.id;
    Clock::advance(3000);
    QTest::qWait(30);
    QCOMPARE(m_a->requests, QStringList());  // out of reach: nothing is sent
    QCOMPARE(syncing.size(), 0);

    m_a->setBackendInReach(true);
    QTRY_COMPARE(syncing.size(), 2);
    QCOMPARE(m_a->sync->pendingCount(), 0);
    QCOMPARE(sql("select total from public.sales where id = '" + offlineSale + "'"), QStringLiteral("105"));

    const QString onlineSale =
        *awaitTask(m_a->repository().performAtomicSaleInsertion(std::nullopt, {saleLine("sugar", 2)}, sale(14), {}))
             .sale.id;
    QTRY_VERIFY(m_a->sync->pendingCount() > 0);
    QTest::qWait(30);
    QCOMPARE(syncing.size(), 2);
    Clock::advance(3000);
    QTRY_COMPARE(syncing.size(), 4);
    QCOMPARE(m_a->sync->pendingCount(), 0);

    m_b->runCycle();
    for (const QString& saleId : {offlineSale, onlineSale}) {
      QCOMPARE(m_b->cached("sales", saleId).value("total"), m_a->cached("sales", saleId).value("total"));
      QCOMPARE(awaitTask(m_b->repository().getSaleItems(saleId)).size(),
               awaitTask(m_a->repository().getSaleItems(saleId)).size());
    }
    QCOMPARE(m_b->cached("sales", offlineSale).value("customer_id").toString(), QStringLiteral("c1"));
    QCOMPARE(awaitTask(m_b->repository().getSaleItems(offlineSale)).size(), 2);
    // 10 owed before, 105 sold on credit, 20 paid.
    QCOMPARE(m_a->cached("persons", "c1").value("balance").toDouble(), 95.0);
    QCOMPARE(m_b->cached("persons", "c1").value("balance").toDouble(), 95.0);
    // One carton of 12 teas; 3 and then 2 sugars.
    for (const auto& [product, stock] : {std::pair{"tea", 88.0}, std::pair{"sugar", 45.0}}) {
      QCOMPARE(stockOf(m_a->cached("products", product)), stock);
      QCOMPARE(stockOf(m_b->cached("products", product)), stock);
    }
    QCOMPARE(m_b->sync->syncStatus(), SyncService::kCompleteStatus);
    QVERIFY(m_b->sync->lastSyncTime().isValid());
  }

  void bothDevicesSellTheSameProductOffline() {
    m_a->runCycle();
    m_b->runCycle();
    m_a->setBackendInReach(false);
    m_b->setBackendInReach(false);
    awaitTask(m_a->repository().performAtomicSaleInsertion(std::nullopt, {saleLine("sugar", 4)}, sale(28), {}));
    awaitTask(m_b->repository().performAtomicSaleInsertion(std::nullopt, {saleLine("sugar", 6)}, sale(42), {}));

    m_a->setBackendInReach(true);
    m_b->setBackendInReach(true);
    m_a->runCycle();
    m_b->runCycle();
    m_a->runCycle();
    QCOMPARE(sql("select stock from public.products where id = 'sugar'"), QStringLiteral("40"));
    QCOMPARE(stockOf(m_a->cached("products", "sugar")), 40.0);
    QCOMPARE(stockOf(m_b->cached("products", "sugar")), 40.0);
  }

  void pulledStockKeepsTheChangesWaitingToBePushed() {
    m_a->runCycle();
    // A sells 5 while the backend moves the product on its own (another device's delivery).
    m_a->setBackendInReach(false);
    awaitTask(m_a->repository().performAtomicSaleInsertion(std::nullopt, {saleLine("sugar", 5)}, sale(35), {}));
    sql("update public.products set stock = stock - 2, price = 8 where id = 'sugar'");
    m_a->setBackendInReach(true);

    QVERIFY(awaitTask(m_a->sync->pullTable("products")));
    QCOMPARE(m_a->cached("products", "sugar").value("price").toDouble(), 8.0);
    QCOMPARE(stockOf(m_a->cached("products", "sugar")), 43.0);  // 48 on the backend, 5 waiting

    m_a->runCycle();
    QCOMPARE(sql("select stock from public.products where id = 'sugar'"), QStringLiteral("43"));
    QCOMPARE(stockOf(m_a->cached("products", "sugar")), 43.0);
    const QList<QJsonObject> rows = awaitTask(m_a->store.service->getCachedRecords("warehouse_stocks"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(stockOf(rows.first()), 43.0);
  }

  void resetOnTheBackendReachesAStaffDevice() {
    const QString owner = m_a->storeId();
    const QString staffEmail = QStringLiteral("staff-%1@shop.example").arg(owner.left(8));
    const QJsonObject rights{{"sales", true}, {"expenses", true}};
    SyncDevice staff(m_fixture.staffClient(*m_a->client, staffEmail, rights));
    staff.account.setProfile({{"owner_id", owner}, {"permissions", rights}});
    staff.runCycle();
    QCOMPARE(stockOf(staff.cached("products", "tea")), 100.0);

    // A sale made before the reset, still queued, and an expense made after it.
    staff.setBackendInReach(false);
    Clock::setFixed(QDateTime::currentDateTimeUtc().addSecs(-600));
    const QString oldSale =
        *awaitTask(staff.repository().performAtomicSaleInsertion(std::nullopt, {saleLine("tea", 1)}, sale(7), {}))
             .sale.id;
    Clock::reset();
    awaitTask(m_a->client->rpc(QStringLiteral("reset_store_data"),
                               {{"p_persons", true}, {"p_products", true}, {"p_transactions", true}}));
    sql("insert into public.products (id, user_id, name, price, stock) values ('rice', '" + owner + "', 'أرز', 9, 30)");
    // The new product reaches the staff device (as the realtime feed brings it) before its next cycle, and is sold.
    staff.setBackendInReach(true);
    QVERIFY(awaitTask(staff.sync->pullTable("products")));
    const QString newSale =
        *awaitTask(staff.repository().performAtomicSaleInsertion(std::nullopt, {saleLine("rice", 2)}, sale(18), {}))
             .sale.id;
    awaitTask(staff.repository().addExpense(ExpenseModel{.title = QStringLiteral("كهرباء"), .amount = 120}));

    // Past the quiet time of the check (the clock stays the backend's: the check judges the reset by it).
    staff.preferences.remove(QStringLiteral("last_reset_check_") + staff.client->auth()->currentUser()->id);
    {
      LogCapture log;
      staff.runCycle(false, false);  // even a push-only cycle pulls everything after a reset
      QCOMPARE(log.linesStartingWith("[SyncService] The backend's data of the store was reset").size(), 1);
    }
    QCOMPARE(sql("select id from public.sales"), newSale);
    QCOMPARE(sql("select title, amount from public.expenses"), QStringLiteral("كهرباء|120"));
    QCOMPARE(sql("select stock from public.products where id = 'rice'"), QStringLiteral("28"));
    QVERIFY(staff.cached("sales", oldSale).isEmpty());
    QCOMPARE(staff.cached("sales", newSale).value("total").toDouble(), 18.0);
    for (const QString table : {"products", "expenses", "persons", "sales", "warehouses"}) {
      QStringList cachedIds;
      for (const QJsonObject& record : awaitTask(staff.store.service->getAllCachedRecords(table)))
        cachedIds << record.value("id").toString();
      cachedIds.sort();
      QCOMPARE(cachedIds.join('\n'), sql("select id from public." + table + " order by id"));
    }
    QCOMPARE(stockOf(staff.cached("products", "rice")), 28.0);
    QVERIFY(awaitTask(staff.store.service->getPendingOperations()).isEmpty());

    // The reset is acted on once.
    LogCapture log;
    staff.runCycle(true);
    QVERIFY(log.linesStartingWith("[SyncService] The backend's data of the store was reset").isEmpty());
    QCOMPARE(stockOf(staff.cached("products", "rice")), 28.0);
  }

  // An owner who resets only the products takes nothing else from an offline till: B's unsent sale and expense reach
  // the backend, while its product edit and the sale's stock changes (the products' group) are dropped and counted,
  // and B's products are then the backend's.
  void aProductsResetKeepsAnOfflineTillsSales() {
    m_a->runCycle();
    m_b->runCycle();
    m_b->setBackendInReach(false);
    Clock::setFixed(QDateTime::currentDateTimeUtc().addSecs(-600));
    const QString sold = *awaitTask(m_b->repository().performAtomicSaleInsertion(QStringLiteral("w1"),
                                                                                 {saleLine("tea", 2)}, sale(14), {}))
                              .sale.id;
    awaitTask(m_b->repository().addExpense(ExpenseModel{.title = QStringLiteral("كهرباء"), .amount = 120}));
    ProductModel edited = ProductModel::fromMap(m_b->cached("products", "sugar"));
    edited.name = QStringLiteral("سكر ناعم");
    awaitTask(m_b->repository().upsertProduct(edited));
    Clock::reset();
    const qint64 productOperations =
        awaitTask(m_b->store.service->database().select(
                      QStringLiteral("SELECT count(*) AS c FROM sync_queue WHERE is_synced = 0 AND target_table IN "
                                     "('products', 'categories', 'warehouses', 'warehouse_stocks');")))
            .first()
            .value("c")
            .toLongLong();
    QVERIFY(productOperations >= 3);  // the edit, the sale's change of the product and of its warehouse row
    awaitTask(m_a->client->rpc(QStringLiteral("reset_store_data"),
                               {{"p_persons", false}, {"p_products", true}, {"p_transactions", false}}));

    m_b->setBackendInReach(true);
    m_b->preferences.remove(QStringLiteral("last_reset_check_") + m_b->client->auth()->currentUser()->id);
    QSignalSpy applied(m_b->sync.get(), &SyncService::storeResetApplied);
    m_b->runCycle();
    QCOMPARE(applied.size(), 1);
    QCOMPARE(applied.first().first().toLongLong(), productOperations);
    QCOMPARE(sql("select id, total from public.sales"), sold + QStringLiteral("|14"));
    QCOMPARE(sql("select count(*) from public.sale_items where sale_id = '" + sold + "'"), QStringLiteral("1"));
    QCOMPARE(sql("select title, amount from public.expenses"), QStringLiteral("كهرباء|120"));
    QCOMPARE(sql("select name, stock, is_deleted from public.products order by id"),
             QStringLiteral("سكر|50|t\nشاي|100|t"));
    QStringList cached;
    for (const QJsonObject& product : awaitTask(m_b->store.service->getAllCachedRecords("products")))
      cached << QStringLiteral("%1|%2|%3")
                    .arg(product.value("name").toString())
                    .arg(stockOf(product))
                    .arg(product.value("is_deleted").toBool() ? "t" : "f");
    cached.sort();
    QCOMPARE(cached.join('\n'), sql("select name, stock, is_deleted from public.products order by name"));
    QVERIFY(awaitTask(m_b->store.service->getPendingOperations()).isEmpty());
  }

  // A store-wide setting changed on one device is the store's after that device's cycle and shows on the other after
  // its next one. A staff member without "settings" is refused on the device; one whose device still believes it
  // holds the right (taken away since) is refused by the backend, and the store's value comes back, sent no more.
  void sharedSettingsReachTheStoresDevices() {
    SettingsService& onA = m_a->settingsService();
    SettingsService& onB = m_b->settingsService();
    QVERIFY(!onB.allowNegativeStock());
    QSignalSpy replies(m_a->client->transport()->network(), &QNetworkAccessManager::finished);
    onA.toggleAllowNegativeStock(true);
    QTRY_COMPARE(replies.size(), 1);
    m_a->runCycle();
    const QString stored = QStringLiteral(
                               "select value from public.system_settings where user_id = '%1' and key = "
                               "'allowNegativeStock'")
                               .arg(m_a->storeId());
    QCOMPARE(sql(stored), QStringLiteral("true"));
    m_b->runCycle();
    QVERIFY(onB.allowNegativeStock());

    const QJsonObject sales{{"sales", true}};
    SyncDevice till(m_fixture.staffClient(*m_a->client, QStringLiteral("till-") + m_email, sales));
    const QString tillId = till.client->auth()->currentUser()->id;
    till.account.setProfile(
        {{"id", tillId}, {"owner_id", m_a->storeId()}, {"role", "employee"}, {"permissions", sales}});
    SettingsService& onTill = till.settingsService();
    QVERIFY(onTill.allowNegativeStock());
    QVERIFY(!onTill.mayChangeStoreSettings());
    QSignalSpy refused(&onTill, &SettingsService::changeRefused);
    onTill.toggleAllowNegativeStock(false);
    QCOMPARE(refused.size(), 1);
    QVERIFY(onTill.allowNegativeStock());
    QCOMPARE(till.requestCount("POST /rest/v1/system_settings"), 0);

    till.account.setProfile({{"id", tillId},
                             {"owner_id", m_a->storeId()},
                             {"role", "employee"},
                             {"permissions", QJsonObject{{"sales", true}, {"settings", true}}}});
    QVERIFY(onTill.mayChangeStoreSettings());
    onTill.toggleAllowNegativeStock(false);
    QVERIFY(!onTill.allowNegativeStock());
    QTRY_COMPARE(refused.size(), 2);
    QVERIFY(onTill.allowNegativeStock());
    QVERIFY(!refused.last().first().toString().isEmpty());
    till.runCycle();
    QCOMPARE(till.requestCount("POST /rest/v1/system_settings"), 1);
    QVERIFY(onTill.allowNegativeStock());
    QCOMPARE(sql(stored), QStringLiteral("true"));
  }

  void aWrongClockJudgesTheResetInServerTime_data() {
    QTest::addColumn<int>("clockAhead");  // seconds this device's clock is ahead of the backend's
    QTest::addColumn<bool>("queuedAfterReset");
    QTest::addColumn<bool>("sent");
    QTest::newRow("behind, a change after the reset is kept") << -7200 << true << true;
    QTest::newRow("ahead, a change before the reset is dropped") << 7200 << false << false;
    QTest::newRow("right, after") << 0 << true << true;
    QTest::newRow("right, before") << 0 << false << false;
  }

  // The queue's rows carry this device's time and the reset the backend's: the device's clock offset, read from the
  // backend's answers, is what compares them.
  void aWrongClockJudgesTheResetInServerTime() {
    QFETCH(int, clockAhead);
    QFETCH(bool, queuedAfterReset);
    QFETCH(bool, sent);
    // Two seconds from the reset, well past what the backend's clock, read to the second, can tell apart.
    const auto queueExpense = [&](int margin) {
      Clock::setFixed(QDateTime::currentDateTimeUtc().addSecs(clockAhead + margin));
      m_a->queue("expenses", SyncOperation::kUpsert, "e1", {{"id", "e1"}, {"title", "إيجار"}, {"amount", 900}});
    };
    if (!queuedAfterReset) queueExpense(-2);
    awaitTask(m_b->client->rpc(QStringLiteral("reset_store_data"),
                               {{"p_persons", true}, {"p_products", true}, {"p_transactions", true}}));
    if (queuedAfterReset) queueExpense(2);

    Clock::setFixed(QDateTime::currentDateTimeUtc().addSecs(clockAhead));
    m_a->runCycle(false, false);
    QCOMPARE(sql("select count(*) from public.expenses"), sent ? QStringLiteral("1") : QStringLiteral("0"));
    QVERIFY(awaitTask(m_a->store.service->getPendingOperations()).isEmpty());
  }

  // A preference the backend did not take goes out with the next cycle instead of waiting for the next sign-in.
  void cycleSendsThePreferencesTheBackendDidNotTake() {
    m_a->repository();
    ServiceLocator::lazyPut<SettingsService>(
        [this] { return new SettingsService(m_a->preferences, *m_a->shared, m_a->auth); });
    const auto unregister = qScopeGuard([] { ServiceLocator::remove<SettingsService>(); });
    SettingsService& settings = *ServiceLocator::find<SettingsService>();
    awaitTask(settings.init());

    awaitTask(m_a->client->auth()->signOut());  // the backend refuses what the device sends meanwhile
    QSignalSpy replies(m_a->client->transport()->network(), &QNetworkAccessManager::finished);
    settings.setPosLayoutMode(QStringLiteral("list"));
    QTRY_COMPARE(replies.size(), 1);
    const QString stored = QStringLiteral(
                               "select value from public.system_settings where user_id = '%1' and key = "
                               "'posLayoutMode'")
                               .arg(m_a->storeId());
    QCOMPARE(sql(stored), QString());

    awaitTask(m_a->client->auth()->signInWithPassword(m_email, QStringLiteral("secret-pass")));
    m_a->runCycle(false, false);
    QCOMPARE(sql(stored), QStringLiteral("list"));
  }

 private:
  QString sql(const QString& query) { return m_fixture.backend.sql(query); }

  BackendClientFixture m_fixture;
  QString m_email;
  std::unique_ptr<SyncDevice> m_a;
  std::unique_ptr<SyncDevice> m_b;
};

QTEST_GUILESS_MAIN(SyncCycleTest)
#include "tst_sync_cycle.moc"
