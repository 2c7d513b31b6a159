#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/clock.h"
#include "fake_host_resolver.h"
#include "log_capture.h"
#include "services/auth/auth_service.h"
#include "services/localdb/sync_operations.h"
#include "services/network/network_service.h"
#include "services/realtime/realtime_service.h"
#include "services/rules/warehouse_stock_rule.h"
#include "startup/service_registration.h"
#include "sync_device.h"

namespace {

// One running application as far as the realtime feed needs it: a store device (cache, queue, backend client,
// account and sync engine) and its realtime service.
struct App {
  std::unique_ptr<SyncDevice> device;
  RealtimeService* realtime = nullptr;  // the device's
  std::unique_ptr<QSignalSpy> flushes;

  QString store() const { return device->storeId(); }
  BackendClient& client() const { return *device->client; }
  QByteArray token() const { return client().auth()->session()->accessToken.toUtf8(); }
  QTimer* retryTimer() const { return realtime->findChild<QTimer*>(QStringLiteral("retryTimer")); }
  bool channelOpen() const { return !client().realtime()->channels().isEmpty(); }
};

// Counts the runs of one reload operation of an owner.
class Reloads : public QObject {
 public:
  RealtimeListener listener(const QString& operation) {
    return RealtimeListener(this, operation, [this, operation] { runs << operation; });
  }
  QStringList runs;
};

// The quiet time before a flush of every device in the cases about what a flush carries rather than when it comes;
// still long enough for changes sent together to meet in one flush. All devices share it, so a case that sees store
// A's first device flush has seen the others' windows pass too.
constexpr std::chrono::milliseconds kQuickDebounce{300};

QStringList flushedTables(const QSignalSpy& spy, int index) {
  return spy.at(index).first().toStringList();
}

}  // namespace

// The realtime feed between running applications: two of store A, one of store B, all against the real local
// backend.
class RealtimeServiceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    const LocalBackendFixture::Account owner = m_fixture.backend.signUp(QStringLiteral("owner-a@shop.example"));
    m_fixture.backend.signUp(QStringLiteral("owner-b@shop.example"));
    // One row in each table the tests name, so a pull of it brings rows; purchase_items stays empty.
    const QList<std::pair<const char*, QJsonObject>> rows{
        {"persons", {{"id", "person-seed"}, {"name", "سمير"}}},
        {"categories", {{"id", "category-seed"}, {"name", "مشروبات"}}},
        {"expenses", {{"id", "expense-seed"}, {"amount", 5}}},
        {"item_movements", {{"id", "movement-seed"}}},
        {"purchases", {{"id", "purchase-seed"}}},
        {"sales", {{"id", "sale-seed"}}},
        {"sale_items", {{"id", "sale-item-seed"}, {"sale_id", "sale-seed"}}},
        {"warehouses", {{"id", "warehouse-seed"}, {"name", "الرئيسي"}}},
        {"products", {{"id", "product-sold"}, {"name", "شاي"}, {"stock", 10}}},
        {"warehouse_stocks",
         {{"id", "stock-seed"}, {"warehouse_id", "warehouse-seed"}, {"product_id", "product-sold"}, {"stock", 10}}}};
    for (auto [table, row] : rows) {
      row.insert("user_id", owner.id);
      const HttpReply reply =
          m_fixture.backend.rest("POST", QLatin1String(table), QJsonDocument(row), owner.accessToken);
      QVERIFY2(reply.status == 201, reply.body.constData());
    }
  }

  void init() {
    m_a1 = app(QStringLiteral("owner-a@shop.example"));
    m_a2 = app(QStringLiteral("owner-a@shop.example"));
    m_b = app(QStringLiteral("owner-b@shop.example"));
    for (App* app : {&m_a1, &m_a2, &m_b}) app->realtime->setDebounce(kQuickDebounce);
  }

  void cleanup() {
    QVERIFY(m_fixture.backend.setJoinFailure(QStringLiteral("none")));
    m_raw.reset();
    for (App* app : {&m_a1, &m_a2, &m_b}) {
      // A catch-up cycle that a subscription started ends before its engine goes.
      awaitTask(app->realtime->stopListening());
      QTRY_VERIFY_WITH_TIMEOUT(!app->device->sync->isSyncing(), 10000);
      app->flushes.reset();
      app->device.reset();
    }
  }

  // Changes of three tables within a second: one flush after the last, each listener once, the products'
  // listeners too; the other store hears nothing.
  void burstOfChangesFlushesOnce() {
    m_a1.realtime->setDebounce(RealtimeService::kDebounce);
    Reloads reloads;
    for (const char* table : {"sales", "sale_items", "vault_transactions", "persons"})
      m_a1.realtime->subscribe(QLatin1String(table), reloads.listener(QStringLiteral("customer details")));
    m_a1.realtime->subscribe(QStringLiteral("products"), reloads.listener(QStringLiteral("products")));
    m_a1.realtime->subscribe(QStringLiteral("expenses"), reloads.listener(QStringLiteral("expenses")));
    Reloads otherStore;
    m_b.realtime->subscribe(QStringLiteral("sales"), otherStore.listener(QStringLiteral("sales")));
    listen(m_a1);
    listen(m_b);

    insert(m_a2, "sales", QJsonObject{{"id", "s-1"}, {"total", 90}});
    insert(m_a2, "sale_items", QJsonObject{{"id", "si-1"}, {"sale_id", "s-1"}, {"quantity", 2}});
    insert(m_a2, "vault_transactions", QJsonObject{{"id", "v-1"}, {"amount", 90}});
    QElapsedTimer sinceLastChange;
    sinceLastChange.start();
    QTRY_COMPARE_WITH_TIMEOUT(m_a1.flushes->size(), 1, 5000);
    QVERIFY2(sinceLastChange.elapsed() >= RealtimeService::kDebounce.count(),
             qPrintable(QString::number(sinceLastChange.elapsed())));
    QCOMPARE(flushedTables(*m_a1.flushes, 0), (QStringList{"sales", "sale_items", "vault_transactions", "products"}));
    QCOMPARE(reloads.runs, (QStringList{"customer details", "products"}));

    // The same window has passed for store B, which heard nothing.
    QTest::qWait(200);
    QCOMPARE(m_a1.flushes->size(), 1);
    QCOMPARE(m_b.flushes->size(), 0);
    QVERIFY(otherStore.runs.isEmpty());
  }

  // A sale pushed by another device of the store: one flush 1.2 s after its last change pulls the sale, its line
  // and the stock tables, and runs each listener once; the other store hears nothing.
  void saleOfAnotherDeviceFlushesOnce() {
    m_a1.realtime->setDebounce(RealtimeService::kDebounce);
    Reloads reloads;
    for (const char* table : {"sales", "sale_items", "vault_transactions", "persons"})
      m_a1.realtime->subscribe(QLatin1String(table), reloads.listener(QStringLiteral("customer details")));
    for (const char* table : {"products", "warehouse_stocks"})
      m_a1.realtime->subscribe(QLatin1String(table), reloads.listener(QStringLiteral("stock")));
    m_a1.realtime->subscribe(QStringLiteral("expenses"), reloads.listener(QStringLiteral("expenses")));
    Reloads otherStore;
    m_b.realtime->subscribe(QStringLiteral("sales"), otherStore.listener(QStringLiteral("sales")));
    listen(m_a1);
    listen(m_b);

    App& seller = m_a2;
    seller.device->queue("sales", SyncOperation::kInsert, "sale-1",
                         {{"id", "sale-1"}, {"total", 30}, {"items_count", 1}});
    seller.device->queue(
        "sale_items", SyncOperation::kInsert, "sale-item-1",
        {{"id", "sale-item-1"}, {"sale_id", "sale-1"}, {"product_id", "product-sold"}, {"quantity", 3}});
    seller.device->queue("warehouse_stocks", SyncOperation::kStockDelta, "delta-2",
                         WarehouseStockRule::deltaPayload("warehouse-seed", "product-sold", -3, "sale", true));
    seller.device->queue("products", SyncOperation::kStockDelta, "delta-1",
                         {{"product_id", "product-sold"}, {"delta", -3}, {"reason", "sale"}});
    QStringList delivered = seller.device->push();
    delivered.sort();
    QCOMPARE(delivered, (QStringList{"products", "sale_items", "sales", "warehouse_stocks"}));
    QElapsedTimer sincePush;
    sincePush.start();

    QTRY_COMPARE_WITH_TIMEOUT(m_a1.flushes->size(), 1, 5000);
    QVERIFY2(sincePush.elapsed() >= RealtimeService::kDebounce.count(),
             qPrintable(QString::number(sincePush.elapsed())));
    QCOMPARE(flushedTables(*m_a1.flushes, 0).size(), 4);
    for (const char* table : {"products", "sales", "sale_items", "warehouse_stocks"})
      QVERIFY2(flushedTables(*m_a1.flushes, 0).contains(QLatin1String(table)), table);
    QCOMPARE(reloads.runs.size(), 2);
    QVERIFY(reloads.runs.contains("customer details") && reloads.runs.contains("stock"));
    QCOMPARE(m_a1.device->cached("sales", "sale-1").value("total").toDouble(), 30.0);
    QCOMPARE(m_a1.device->cached("products", "product-sold").value("stock").toDouble(), 7.0);

    // The same window has passed for store B, which heard nothing.
    QTest::qWait(200);
    QCOMPARE(m_a1.flushes->size(), 1);
    QCOMPARE(m_b.flushes->size(), 0);
    QVERIFY(otherStore.runs.isEmpty());
  }

  // A table whose pull brings nothing runs no listener.
  void pullsWithoutRowsRunNoListener() {
    Reloads reloads;
    m_a1.realtime->subscribe(QStringLiteral("purchase_items"), reloads.listener(QStringLiteral("purchase items")));
    m_a1.realtime->subscribe(QStringLiteral("products"), reloads.listener(QStringLiteral("products")));
    m_a1.device->runCycle();  // a cycle just ended: the channel's subscription starts no catch-up
    listen(m_a1);
    const qsizetype pulls = m_a1.device->requestCount("GET /rest/v1/purchase_items 200");
    sendRaw(QJsonObject{{"store_id", m_a1.store()}, {"tables", QJsonArray{"purchase_items"}}});
    QTRY_VERIFY_WITH_TIMEOUT(m_a1.device->requestCount("GET /rest/v1/purchase_items 200") > pulls, 5000);
    QTest::qWait(100);
    QCOMPARE(m_a1.flushes->size(), 0);
    QVERIFY(reloads.runs.isEmpty());
  }

  // This device's own push comes back as changes: the echo of a row it pushed is skipped, while a product, whose
  // stock every device moves by deltas, is noted again.
  void echoOfTheOwnPushIsSkipped() {
    // What the backend changes on its own after the push comes over a while: the whole window gathers it.
    m_a1.realtime->setDebounce(RealtimeService::kDebounce);
    m_a1.device->runCycle();  // a cycle just ended: the channel's subscription starts no catch-up to push beside
    listen(m_a1);
    LogCapture log;
    m_a1.device->queue("persons", SyncOperation::kUpsert, "person-echo", {{"id", "person-echo"}, {"name", "سمير"}});
    m_a1.device->queue("products", SyncOperation::kUpsert, "product-echo",
                       {{"id", "product-echo"}, {"name", "شاي"}, {"stock", 3}});
    QCOMPARE(m_a1.device->push(), (QStringList{"persons", "products"}));
    QTRY_COMPARE_WITH_TIMEOUT(m_a1.flushes->size(), 1, 5000);
    // The person came back as an echo and was skipped; the product was noted again (with whatever else the backend
    // changed on its own: stock rows, the store's presence).
    const QStringList flushed = flushedTables(*m_a1.flushes, 0);
    QVERIFY2(flushed.contains("products") && !flushed.contains("persons"), qPrintable(flushed.join(',')));
    QCOMPARE(log.linesStartingWith(
                    QStringLiteral("[Realtime] Skipping self-echo for persons (person-echo) — already up to date"))
                 .size(),
             1);
  }

  void broadcastsNoteTheTablesTheyName_data() {
    QTest::addColumn<QJsonObject>("payload");
    QTest::addColumn<QStringList>("flushed");
    // Each flush also carries the marker sent after the payload, "warehouses".
    QTest::newRow("named table") << QJsonObject{{"tables", QJsonArray{"item_movements"}}, {"table", "item_movements"}}
                                 << QStringList{"item_movements", "warehouses"};
    QTest::newRow("stock tables bring products") << QJsonObject{{"tables", QJsonArray{"purchases", "persons"}}}
                                                 << QStringList{"purchases", "persons", "warehouses", "products"};
    QTest::newRow("single table only") << QJsonObject{{"table", "categories"}}
                                       << QStringList{"categories", "warehouses"};
    QTest::newRow("tables not a list") << QJsonObject{{"tables", "sales"}, {"table", "persons"}}
                                       << QStringList{"persons", "warehouses"};
    QTest::newRow("empty list") << QJsonObject{{"tables", QJsonArray{}}, {"table", "persons"}}
                                << QStringList{"warehouses"};
    QTest::newRow("devices") << QJsonObject{{"tables", QJsonArray{"user_devices"}}} << QStringList{"warehouses"};
    QTest::newRow("unknown tables") << QJsonObject{{"tables", QJsonArray{"auth.users", "../persons", "persons "}}}
                                    << QStringList{"warehouses"};
    QTest::newRow("known beside unknown")
        << QJsonObject{{"tables", QJsonArray{"secrets", "expenses"}}} << QStringList{"expenses", "warehouses"};
    QTest::newRow("all: a cycle instead") << QJsonObject{{"table", "all"}} << QStringList{"warehouses"};
  }

  void broadcastsNoteTheTablesTheyName() {
    QFETCH(QJsonObject, payload);
    QFETCH(QStringList, flushed);
    listen(m_a1);
    payload.insert("store_id", m_a1.store());
    sendRaw(payload);
    // A marker after it: the flush that carries the marker carries whatever the payload noted.
    sendRaw(QJsonObject{{"store_id", m_a1.store()}, {"table", "warehouses"}});
    QTRY_COMPARE_WITH_TIMEOUT(m_a1.flushes->size(), 1, 5000);
    QCOMPARE(flushedTables(*m_a1.flushes, 0), flushed);
  }

  void broadcastOfAnotherStoreIsIgnored() {
    listen(m_a1);
    sendRaw(QJsonObject{{"store_id", m_b.store()}, {"tables", QJsonArray{"sales"}}});
    sendRaw(QJsonObject{{"tables", QJsonArray{"sales"}}});
    sendRaw(QJsonObject{{"store_id", m_a1.store()}, {"table", "warehouses"}});
    QTRY_COMPARE_WITH_TIMEOUT(m_a1.flushes->size(), 1, 5000);
    QCOMPARE(flushedTables(*m_a1.flushes, 0), QStringList{"warehouses"});
  }

  void syncEventPayloads_data() {
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QJsonObject>("expected");
    const QString at = QStringLiteral("2026-03-01T11:15:00.250");
    QTest::newRow("one") << QStringList{"sales"}
                         << QJsonObject{{"store_id", "S"},
                                        {"timestamp", at},
                                        {"tables", QJsonArray{"sales"}},
                                        {"table", "sales"}};
    QTest::newRow("two") << QStringList{"sales", "sale_items"}
                         << QJsonObject{{"store_id", "S"},
                                        {"timestamp", at},
                                        {"tables", QJsonArray{"sales", "sale_items"}},
                                        {"table", "multiple"}};
    QTest::newRow("none") << QStringList{} << QJsonObject{{"store_id", "S"}, {"timestamp", at}, {"table", "all"}};
  }

  void syncEventPayloads() {
    QFETCH(QStringList, tables);
    QFETCH(QJsonObject, expected);
    const QDateTime sentAt(QDate(2026, 3, 1), QTime(11, 15, 0, 250));
    QCOMPARE(RealtimeService::syncEventPayload(QStringLiteral("S"), tables, sentAt), expected);
  }

  // What one device broadcasts the other devices of its store act on; without a channel nothing is sent.
  void broadcastReachesTheStoresOtherDevices() {
    LogCapture log;
    m_a2.realtime->broadcastSyncEvent({QStringLiteral("sales")});
    QVERIFY(!m_a2.channelOpen());
    QVERIFY(log.linesStartingWith(QStringLiteral("[Realtime] Broadcast the changes")).isEmpty());

    listen(m_a1);
    listen(m_a2);
    listen(m_b);
    m_a2.realtime->broadcastSyncEvent({QStringLiteral("sales"), QStringLiteral("sale_items")});
    QCOMPARE(log.linesStartingWith(QStringLiteral("[Realtime] Broadcast the changes")).size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_a1.flushes->size(), 1, 5000);
    QCOMPARE(flushedTables(*m_a1.flushes, 0), (QStringList{"sales", "sale_items", "products"}));
    QCOMPARE(m_a2.flushes->size(), 0);
    QCOMPARE(m_b.flushes->size(), 0);
  }

  // "all" starts a full cycle instead of noting tables.
  void broadcastOfAllStartsACycle() {
    m_a1.device->runCycle();  // a cycle just ended: the channel's subscription starts no catch-up
    listen(m_a1);
    QSignalSpy syncing(m_a1.device->sync.get(), &SyncService::isSyncingChanged);
    sendRaw(QJsonObject{{"store_id", m_a1.store()}, {"table", "all"}});
    QTRY_VERIFY_WITH_TIMEOUT(!syncing.isEmpty(), 5000);
    QCOMPARE(syncing.first().first().toBool(), true);
  }

  // On the clock: a new subscription 10 s after a cycle starts none, 30 s after it starts one, and one 15 s after
  // that catch-up starts none.
  void catchUpAfterResubscription() {
    const QDateTime start = QDateTime::currentDateTime();
    Clock::setFixed(start);
    const auto cleanupClock = qScopeGuard([] { Clock::reset(); });
    m_a1.device->runCycle();
    QCOMPARE(m_a1.device->sync->lastSyncTime(), start);
    QSignalSpy syncing(m_a1.device->sync.get(), &SyncService::isSyncingChanged);

    Clock::advance(10'000);
    listen(m_a1);
    QCOMPARE(syncing.size(), 0);

    awaitTask(m_a1.realtime->stopListening());
    Clock::advance(20'000);
    listen(m_a1);
    QVERIFY(!syncing.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_a1.device->sync->lastSyncTime(), start.addSecs(30), 10000);

    awaitTask(m_a1.realtime->stopListening());
    Clock::advance(15'000);
    listen(m_a1);
    QCOMPARE(syncing.size(), 2);  // the catch-up's start and end, no more
  }

  void listenersAreKeptByOwnerAndOperation() {
    Reloads reloads;
    Reloads other;
    RealtimeService& realtime = *m_a1.realtime;
    realtime.unsubscribe(QStringLiteral("sales"), reloads.listener(QStringLiteral("sales")));
    realtime.subscribe(QStringLiteral("sales"), reloads.listener(QStringLiteral("sales")));
    realtime.subscribe(QStringLiteral("sales"), reloads.listener(QStringLiteral("sales")));
    realtime.subscribe(QStringLiteral("sales"), other.listener(QStringLiteral("sales")));
    realtime.subscribe(QStringLiteral("user_devices"), reloads.listener(QStringLiteral("devices")));
    realtime.unsubscribe(QStringLiteral("sales"), reloads.listener(QStringLiteral("sales")));
    realtime.unsubscribe(QStringLiteral("persons"), reloads.listener(QStringLiteral("sales")));

    realtime.triggerTableSync(QStringLiteral("sales"));
    realtime.triggerTableSync(QStringLiteral("user_devices"));  // not cached, so not pulled: its listeners run
    QTRY_COMPARE_WITH_TIMEOUT(m_a1.flushes->size(), 1, 5000);
    QCOMPARE(reloads.runs, (QStringList{"sales", "devices"}));
    QCOMPARE(other.runs, QStringList{"sales"});
    QVERIFY(!m_a1.device->requests.contains("GET /rest/v1/user_devices 200"));

    realtime.unsubscribe(QStringLiteral("sales"), reloads.listener(QStringLiteral("sales")));
    {
      Reloads gone;
      realtime.subscribe(QStringLiteral("sales"), gone.listener(QStringLiteral("sales")));
    }
    realtime.triggerTableSync(QStringLiteral("sales"));
    QTRY_COMPARE_WITH_TIMEOUT(m_a1.flushes->size(), 2, 5000);
    QCOMPARE(reloads.runs, (QStringList{"sales", "devices"}));
    QCOMPARE(other.runs, (QStringList{"sales", "sales"}));
  }

  // The server withholds its answer to every join: 5, 10, 20, 40, 60 and 60 seconds between attempts (the timer is
  // fired at once instead of waited for); a subscription starts the sequence again.
  void failedJoinsAreRetriedWithGrowingDelays() {
    QVERIFY(m_fixture.backend.setJoinFailure(QStringLiteral("timeout")));
    m_a1.client().realtime()->setPushTimeout(std::chrono::milliseconds(100));
    LogCapture log;
    awaitTask(m_a1.realtime->startListening());
    QList<int> delays;
    for (int attempt = 1; attempt <= 6; ++attempt) {
      QTRY_VERIFY(m_a1.retryTimer()->isActive() && m_a1.retryTimer()->interval() > 0);
      delays << m_a1.retryTimer()->interval() / 1000;
      if (attempt == 6) {
        QVERIFY(m_fixture.backend.setJoinFailure(QStringLiteral("none")));
        m_a1.client().realtime()->setPushTimeout(RealtimeClient::kPushTimeout);
      }
      fire(m_a1.retryTimer());
    }
    QCOMPARE(delays, (QList<int>{5, 10, 20, 40, 60, 60}));
    QCOMPARE(log.linesStartingWith(QStringLiteral("[Realtime] Subscription failed, retrying in 60 seconds...")).size(),
             2);
    QTRY_VERIFY(m_a1.realtime->isConnected());
    QVERIFY(!m_a1.retryTimer()->isActive());
    QCOMPARE(m_a1.client().realtime()->channels().size(), 1);

    QVERIFY(m_fixture.backend.setJoinFailure(QStringLiteral("error")));
    awaitTask(m_a1.realtime->startListening());
    QTRY_VERIFY(m_a1.retryTimer()->isActive() && m_a1.retryTimer()->interval() > 0);
    QCOMPARE(m_a1.retryTimer()->interval(), 5000);
    QVERIFY(!log.linesStartingWith(QStringLiteral("[Realtime] Channel error: Unavailable")).isEmpty());
  }

  // The server goes away and comes back: the channel is joined again by the retry and changes arrive again.
  void channelComesBackAfterTheServerRestarts() {
    listen(m_a1);
    QVERIFY2(m_fixture.backend.restartServer({}), qPrintable(m_fixture.backend.error()));
    QTRY_VERIFY(!m_a1.realtime->isConnected());
    QTRY_VERIFY(m_a1.retryTimer()->isActive());
    QCOMPARE(m_a1.retryTimer()->interval(), 5000);
    fire(m_a1.retryTimer());
    QTRY_VERIFY_WITH_TIMEOUT(m_a1.realtime->isConnected(), 15000);

    insert(m_a2, "persons", QJsonObject{{"id", "person-after-restart"}, {"name", "سمير"}});
    QTRY_COMPARE_WITH_TIMEOUT(m_a1.flushes->size(), 1, 5000);
    QCOMPARE(flushedTables(*m_a1.flushes, 0), QStringList{"persons"});
  }

  // Reachability and resume may start listening at the same moment: one channel stays.
  void overlappingStartsKeepOneChannel() {
    RealtimeService& realtime = *m_a1.realtime;
    QCoro::Task<void> first = realtime.startListening();
    QCoro::Task<void> second = realtime.startListening();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    QTRY_VERIFY(realtime.isConnected());
    QCOMPARE(m_a1.client().realtime()->channels().size(), 1);
  }

  // Offline or without a store nothing opens; reachability coming back with a signed-in user opens the channel,
  // and losing it closes the channel.
  void reachabilityOpensAndClosesTheChannel() {
    auto resolver = std::make_unique<FakeHostResolver>();
    FakeHostResolver* lookups = resolver.get();
    lookups->outcomes[QStringLiteral("backend.shop.example")] = {FakeHostResolver::fails()};
    lookups->outcomes[QStringLiteral("1.1.1.1")] = {FakeHostResolver::fails()};
    NetworkService network(std::move(resolver), QStringLiteral("backend.shop.example"), QStringLiteral("1.1.1.1"));
    QVERIFY(!awaitTask(network.checkRealConnection(true)));
    RealtimeService realtime(m_a1.client(), storeAccountOf(m_a1.device->auth), &network);
    realtime.onInit();
    LogCapture log;
    awaitTask(realtime.startListening());
    QVERIFY(!m_a1.channelOpen());
    QCOMPARE(log.linesStartingWith(QStringLiteral("[Realtime] Device is offline")).size(), 1);

    lookups->outcomes[QStringLiteral("backend.shop.example")] = {
        FakeHostResolver::answers({QHostAddress(QStringLiteral("127.0.0.1"))})};
    QVERIFY(awaitTask(network.checkRealConnection(true)));
    QTRY_VERIFY(realtime.isConnected());
    QCOMPARE(m_a1.client().realtime()->channels().size(), 1);

    lookups->outcomes[QStringLiteral("backend.shop.example")] = {FakeHostResolver::fails()};
    QVERIFY(!awaitTask(network.checkRealConnection(true)));
    QTRY_VERIFY(!m_a1.channelOpen());
    QVERIFY(!realtime.isConnected());

    TestAccount signedOut;
    RealtimeService withoutStore(m_a1.client(), storeAccountOf(signedOut.auth), nullptr);
    awaitTask(withoutStore.startListening());
    QVERIFY(!m_a1.channelOpen());
    QCOMPARE(log.linesStartingWith(QStringLiteral("[Realtime] No active user ID")).size(), 1);
    realtime.onClose();
  }

 private:
  App app(const QString& email) {
    App app;
    app.device = std::make_unique<SyncDevice>(m_fixture.signedIn(email), SyncDevice::Feed::Realtime);
    app.realtime = app.device->realtime.get();
    app.flushes = std::make_unique<QSignalSpy>(app.realtime, &RealtimeService::flushed);
    return app;
  }

  static void listen(App& app) {
    awaitTask(app.realtime->startListening());
    QTRY_VERIFY(app.realtime->isConnected());
  }

  void insert(const App& app, const char* table, QJsonObject row) {
    row.insert("user_id", app.store());
    const HttpReply reply = m_fixture.backend.rest("POST", QLatin1String(table), QJsonDocument(row), app.token());
    QVERIFY2(reply.status == 201, reply.body.constData());
  }

  // A broadcast of any shape from another device of store A, on a channel of its own.
  void sendRaw(const QJsonObject& payload) {
    if (!m_raw) m_raw = m_fixture.signedIn(QStringLiteral("owner-a@shop.example"));
    RealtimeClient* realtime = m_raw->realtime();
    if (realtime->channels().isEmpty()) {
      bool joined = false;
      realtime->channel(RealtimeService::kChannelPrefix + m_a1.store())
          ->subscribe(
              [&joined](ChannelStatus status, const QString&) { joined = status == ChannelStatus::Subscribed; });
      QTRY_VERIFY(joined);
    }
    realtime->channels().first()->sendBroadcast(QLatin1String(RealtimeService::kSyncEvent), payload);
  }

  static void fire(QTimer* timer) { timer->start(0); }

  BackendClientFixture m_fixture;
  App m_a1;
  App m_a2;
  App m_b;
  std::unique_ptr<BackendClient> m_raw;
};

QTEST_GUILESS_MAIN(RealtimeServiceTest)
#include "tst_realtime_service.moc"
