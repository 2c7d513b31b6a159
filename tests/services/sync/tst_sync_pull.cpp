/*
 * Starts one local backend for the whole run and gives each test, and each data row, a fresh store
 * with its own simulated device. A test plants rows by SQL on the backend or straight into the
 * device's cache, runs a single pull or a whole cycle, and reads the outcome from the recorded
 * requests, the cached records and the preferences. The tests share the backend's tables and the
 * global Clock, so each relies on the cleanup after the one before.
 */
#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/clock.h"
#include "log_capture.h"
#include "services/localdb/sync_operations.h"
#include "sync_device.h"

namespace {}  // namespace

// One device's pulls and cycle rules against the real local backend: paging, the pull stamps, the fields the
// device keeps for itself, and when a cycle sends nothing at all.
class SyncPullTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error())); }

  // Runs before every data row too. The counter keeps the addresses apart, because cleanup empties
  // store tables and not accounts, and a repeated address would meet the account of an earlier
  // test.
  void init() {
    static int stores = 0;
    m_device =
        std::make_unique<SyncDevice>(m_fixture.ownerClient(QStringLiteral("pull-%1@shop.example").arg(++stores)));
    // The cycle reads and patches this row, and the store's id is its key.
    sql("insert into public.profiles (id) values ('" + m_device->storeId() + "')");
  }

  // Also runs after a failed test, whose macros return early, so a fixed clock or planted rows
  // never reach the next one. The profiles are not emptied; queries on them therefore name an id.
  void cleanup() {
    m_device.reset();
    Clock::reset();
    sql("truncate public.categories, public.persons, public.products, public.warehouses, public.sales, "
        "public.sale_items, public.purchases, public.purchase_items, public.expenses, public.vault_transactions, "
        "public.warehouse_stocks, public.item_movements, public.applied_stock_operations cascade");
  }

  // A page holds 1000 rows, and only a page that is not full ends the pull. 1000 rows thus need a
  // second request that brings nothing, and 2001 rows come as 1000, 1000 and 1.
  void fullPagesAskForMore_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("requests");
    QTest::newRow("999 rows") << 999 << 1;
    QTest::newRow("1000 rows") << 1000 << 2;
    QTest::newRow("2001 rows") << 2001 << 3;
  }

  void fullPagesAskForMore() {
    QFETCH(int, rows);
    QFETCH(int, requests);
    // Padding the number to five digits makes the text order of the ids the same as their numeric
    // order.
    sql(QStringLiteral("insert into public.persons (id, user_id, name, type) select 'c' || lpad(n::text, 5, '0'), "
                       "'%1', 'زبون ' || n, 'customer' from generate_series(1, %2) n")
            .arg(m_device->storeId())
            .arg(rows));
    QVERIFY(awaitTask(m_device->sync->pullTable("persons")));
    // The closing 2 is the first digit of the status, so only answers in the 200 range count.
    QCOMPARE(m_device->requestCount("GET /rest/v1/persons 2"), requests);
    QCOMPARE(awaitTask(m_device->store.service->getCachedRecords("persons")).size(), rows);
  }

  // With neither a stamp nor a row the key stays unset. Otherwise the newest row's server time
  // wins, and the device's own time serves only when an earlier stamp exists and the pull came
  // back empty.
  void pullStampFollowsTheServer_data() {
    QTest::addColumn<int>("stampAgo");  // seconds before now; negative: in the future; 0: no stamp
    QTest::addColumn<bool>("rowOnBackend");
    QTest::addColumn<QString>("expected");  // "now", "newest row", "none"
    QTest::addColumn<bool>("futureLogged");
    QTest::newRow("first pull, nothing on the backend") << 0 << false << "none" << false;
    QTest::newRow("first pull takes the newest server time") << 0 << true << "newest row" << false;
    QTest::newRow("empty incremental pull moves to now") << 3600 << false << "now" << false;
    QTest::newRow("stamp in the future, nothing new") << -86400 << false << "now" << true;
    QTest::newRow("stamp in the future, a row of today") << -86400 << true << "newest row" << true;
  }

  void pullStampFollowsTheServer() {
    QFETCH(int, stampAgo);
    QFETCH(bool, rowOnBackend);
    QFETCH(QString, expected);
    QFETCH(bool, futureLogged);
    const QString store = m_device->storeId();
    const QString key = "last_pull_expenses_" + store;
    if (rowOnBackend)
      sql("insert into public.expenses (id, user_id, title, amount) values ('e1', '" + store + "', 'إيجار', 900)");
    // The device's clock a minute ahead of the server, so that now and the row's time differ.
    const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(60);
    Clock::setFixed(now);
    // A negative stampAgo adds to the time: -86400 puts the stamp a day ahead of the fixed clock,
    // 3600 puts it an hour behind.
    if (stampAgo != 0)
      m_device->preferences.setValue(key, DateTime::fromQDateTime(now.addSecs(-stampAgo)).toUtc().toIsoString());

    LogCapture log;
    // The pull answers true only when it brought a row; an empty one answers false even where it
    // moves the stamp.
    QCOMPARE(awaitTask(m_device->sync->pullTable("expenses")), rowOnBackend);
    QCOMPARE(!log.linesStartingWith("[SyncService] The pull stamp of expenses").isEmpty(), futureLogged);
    const QVariant stamp = m_device->preferences.value(key);
    if (expected == "none") {
      QVERIFY(!stamp.isValid());
    } else if (expected == "now") {
      QCOMPARE(DateTime::parse(stamp.toString())->toQDateTime(), now);
    } else {
      // Printed in UTC with all six decimals and given its Z below, so that both sides are parsed
      // as the same moment to the last digit.
      const QString newest =
          sql("select to_char(updated_at at time zone 'utc', 'YYYY-MM-DD\"T\"HH24:MI:SS.US') "
              "from public.expenses");
      QCOMPARE(*DateTime::parse(stamp.toString()), *DateTime::parse(newest + 'Z'));
    }
    // In the last case the old stamp lies a day after the row's time. The row arrives all the
    // same, so such a stamp does not hold back older rows.
    if (rowOnBackend) QCOMPARE(m_device->cached("expenses", "e1").value("amount").toDouble(), 900.0);
  }

  // s-card has no cached payment method and the backend says cash, so the card can only come from
  // the note of the vault transaction that ends in the sale's id. s-named has no method on the
  // backend and keeps the cached one.
  void pulledRowsKeepWhatTheDeviceKeepsForItself() {
    const QString store = m_device->storeId();
    const QString account = *m_device->auth.currentUserId();
    sql(QStringLiteral("insert into public.sales (id, user_id, total, payment_method, created_by) values "
                       "('s-card', '%1', 50, 'نقداً', null), ('s-cash', '%1', 20, 'نقداً', null), "
                       "('s-named', '%1', 30, null, '%2')")
            .arg(store, account));
    sql("update public.profiles set full_name = 'سارة الخادم' where id = '" + account + "'");
    m_device->cache("sales", {{"id", "s-card"}, {"created_by_name", "سارة"}, {"previous_balance", 5}});
    m_device->cache("sales", {{"id", "s-named"}, {"created_by_name", "سارة"}, {"payment_method", "آجل"}});
    m_device->cache("vault_transactions", {{"id", "v1"}, {"notes", "بطاقة - s-card"}});
    m_device->cache("vault_transactions", {{"id", "v2"}, {"notes", "نقداً - s-cash"}});

    QVERIFY(awaitTask(m_device->sync->pullTable("sales")));
    const QJsonObject card = m_device->cached("sales", "s-card");
    QCOMPARE(card.value("created_by_name").toString(), QStringLiteral("سارة"));  // no creator on the backend
    QCOMPARE(card.value("previous_balance").toDouble(), 5.0);
    QCOMPARE(card.value("payment_method").toString(), QStringLiteral("بطاقة"));
    QCOMPARE(m_device->cached("sales", "s-cash").value("payment_method").toString(), QStringLiteral("نقداً"));
    const QJsonObject named = m_device->cached("sales", "s-named");
    QCOMPARE(named.value("creator").toObject().value("full_name").toString(), QStringLiteral("سارة الخادم"));
    // A creator known to the backend replaces the name the device had kept, which would otherwise
    // stand beside it and disagree.
    QVERIFY(named.value("created_by_name").isNull());
    QCOMPARE(named.value("payment_method").toString(), QStringLiteral("آجل"));
  }

  void cycleRunsAloneAndStampsPresenceHourly() {
    const QString store = m_device->storeId();
    QSignalSpy syncing(m_device->sync.get(), &SyncService::isSyncingChanged);
    // The coroutine runs until its first wait before it returns, so the flag is already set on the
    // next line.
    QCoro::Task<void> running = m_device->sync->syncNow();
    QVERIFY(m_device->sync->isSyncing());
    QCoro::Task<void> second = m_device->sync->syncNow(true);
    QVERIFY(second.isReady());  // returned at once, beside the running cycle
    awaitTask(std::move(running));
    // One change to running and one back; a second cycle would have added two more.
    QCOMPARE(syncing.size(), 2);
    QCOMPARE(m_device->requestCount("GET /rest/v1/profiles"), 1);  // one reset check
    QCOMPARE(m_device->requestCount("PATCH /rest/v1/profiles"), 1);
    QCOMPARE(sql("select last_active_at is not null from public.profiles where id = '" + store + "'"), "t");

    m_device->requests.clear();
    m_device->runCycle();
    QCOMPARE(m_device->requestCount("GET /rest/v1/profiles"), 0);  // checked within 15 minutes
    QCOMPARE(m_device->requestCount("PATCH /rest/v1/profiles"), 0);

    // An hour and a quarter later, as the device's marks tell it.
    const QString longAgo = DateTime::fromQDateTime(QDateTime::currentDateTimeUtc().addSecs(-3601)).toIsoString();
    // Both marks go 3601 seconds back, one second past the presence stamp's hour and well past the
    // reset check's fifteen minutes, so both requests are due again.
    m_device->preferences.setValue("last_active_update_" + store, longAgo);
    m_device->preferences.setValue("last_reset_check_" + store, longAgo);
    m_device->runCycle();
    QCOMPARE(m_device->requestCount("GET /rest/v1/profiles"), 1);
    QCOMPARE(m_device->requestCount("PATCH /rest/v1/profiles"), 1);
    QCOMPARE(m_device->sync->syncStatus(), SyncService::kCompleteStatus);
  }

  void cycleSendsNothing_data() {
    QTest::addColumn<QString>("situation");
    QTest::newRow("out of reach") << "offline";
    QTest::newRow("platform administrator") << "admin";
    QTest::newRow("signed out") << "signed out";
  }

  void cycleSendsNothing() {
    QFETCH(QString, situation);
    // Queued before the situation is set up, so that the cycle does have something it could send.
    m_device->queue("expenses", SyncOperation::kUpsert, "e1", {{"id", "e1"}, {"title", "إيجار"}, {"amount", 900}});
    if (situation == "offline") m_device->setBackendInReach(false);
    // The spaces and the capital show that the role is compared trimmed and without regard to
    // case.
    if (situation == "admin") m_device->account.setProfile({{"role", " Admin "}});
    if (situation == "signed out") m_device->account.signOut();
    QSignalSpy status(m_device->sync.get(), &SyncService::syncStatusChanged);

    m_device->runCycle(true);
    QCOMPARE(m_device->requests, QStringList());
    QCOMPARE(status.size(), 0);
    QCOMPARE(m_device->sync->syncStatus(), SyncService::kReadyStatus);
    QVERIFY(!m_device->sync->lastSyncTime().isValid());
    QCOMPARE(awaitTask(m_device->store.service->getPendingCount()), 1);
    // A pull called directly is held back as well, not only one that a cycle starts.
    QVERIFY(!awaitTask(m_device->sync->pullTable("expenses")));
  }

  // The cycle itself reads profiles, yet as a table to pull it is turned down before any request
  // and logged once.
  void onlyDataTablesArePulled() {
    LogCapture log;
    QVERIFY(!awaitTask(m_device->sync->pullTable("profiles")));
    QCOMPARE(m_device->requests, QStringList());
    QCOMPARE(log.linesStartingWith("[SyncService] Ignoring a pull of").size(), 1);
  }

 private:
  QString sql(const QString& query) { return m_fixture.backend.sql(query); }

  // Declared before the device and so destroyed after it, since the device's client talks to this
  // backend.
  BackendClientFixture m_fixture;
  std::unique_ptr<SyncDevice> m_device;
};

QTEST_GUILESS_MAIN(SyncPullTest)
#include "tst_sync_pull.moc"
