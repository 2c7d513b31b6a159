#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/service_locator.h"
#include "fake_package_information.h"
#include "log_capture.h"
#include "platform/package_information.h"
#include "recording_url_launcher.h"
#include "services/localdb/sync_operations.h"
#include "services/updates/app_update_service.h"
#include "sync_device.h"

namespace {

qsizetype indexOfFirst(const QStringList& requests, const QString& prefix) {
  for (qsizetype i = 0; i < requests.size(); ++i) {
    if (requests[i].startsWith(prefix)) return i;
  }
  return -1;
}

qsizetype indexOfLast(const QStringList& requests, const QString& prefix) {
  for (qsizetype i = requests.size() - 1; i >= 0; --i) {
    if (requests[i].startsWith(prefix)) return i;
  }
  return -1;
}

}  // namespace

// The first pull when a store account becomes active on a device, against the real local backend: full or
// incremental, what a full replacement keeps, and that it never pushes beside a running cycle.
class InitialPullTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error())); }

  void init() {
    static int stores = 0;
    m_device =
        std::make_unique<SyncDevice>(m_fixture.ownerClient(QStringLiteral("first-pull-%1@shop.example").arg(++stores)));
    const QString store = m_device->storeId();
    sql(QStringLiteral("insert into public.products (id, user_id, name, stock) values ('p1', '%1', 'شاي', 5);"
                       "insert into public.products (id, user_id, name, is_deleted) values ('p-gone', '%1', 'قديم', "
                       "true);"
                       "insert into public.sales (id, user_id, total) values ('s1', '%1', 10);"
                       "insert into public.sales (id, user_id, total, is_deleted) values ('s-gone', '%1', 20, true);")
            .arg(store));
  }

  void cleanup() {
    m_device.reset();
    sql("truncate public.products, public.sales, public.expenses cascade");
  }

  void fullOrIncrementalByCacheStampsAndVersion() {
    m_device->sync->setRunningVersion(QStringLiteral("1.0.11+15"));
    // An expense the backend refuses to take (a column it lacks) stays queued and must survive a full pull.
    m_device->cache("expenses", {{"id", "e-local"}, {"title", "كهرباء"}, {"amount", 120}});
    m_device->queue("expenses", SyncOperation::kInsert, "e-local", {{"id", "e-local"}, {"no_such_column", 1}});

    // Which pull ran, or why the first pull did not end as it should.
    const auto pull = [&]() -> QString {
      LogCapture log;
      awaitTask(m_device->sync->initialPull());
      if (m_device->sync->syncStatus() != SyncService::kSyncedStatus) return "status " + m_device->sync->syncStatus();
      if (m_device->sync->isSyncing()) return "still syncing";
      if (!log.linesStartingWith("[SyncService] First pull: fetching every table").isEmpty()) return "full";
      if (!log.linesStartingWith("[SyncService] First pull: the cache of store").isEmpty()) return "incremental";
      return "none";
    };
    QCOMPARE(pull(), "full");  // the first run on the device
    QCOMPARE(m_device->preferences.value("app_last_run_version").toString(), QStringLiteral("1.0.11+15"));
    QCOMPARE(m_device->cached("sales", "s-gone").value("is_deleted").toBool(), true);
    QVERIFY(m_device->cached("products", "p-gone").isEmpty());
    QCOMPARE(m_device->cached("products", "p1").value("stock").toDouble(), 5.0);
    QCOMPARE(m_device->cached("expenses", "e-local").value("title").toString(), QStringLiteral("كهرباء"));

    QCOMPARE(pull(), "incremental");  // the same version, a cache and its stamps

    m_device->sync->setRunningVersion(QStringLiteral("1.0.12+16"));
    QCOMPARE(pull(), "full");

    m_device->preferences.remove("last_pull_products_" + m_device->storeId());
    QCOMPARE(pull(), "full");
    QCOMPARE(pull(), "incremental");
    QCOMPARE(m_device->cached("expenses", "e-local").value("amount").toDouble(), 120.0);
  }

  void waitsForARunningCycle() {
    for (int i = 0; i < 5; ++i)
      m_device->queue("expenses", SyncOperation::kUpsert, QStringLiteral("e%1").arg(i),
                      {{"id", QStringLiteral("e%1").arg(i)}, {"title", "إيجار"}, {"amount", 100}});
    QCoro::Task<void> cycle = m_device->sync->syncNow();
    awaitTask(m_device->sync->initialPull());
    awaitTask(std::move(cycle));

    const QStringList& requests = m_device->requests;
    QCOMPARE(m_device->requestCount("POST /rest/v1/expenses"), 1);  // the five in one request
    // The first pull's fetches come after the cycle's push, never between its requests.
    const qsizetype lastPush = indexOfLast(requests, "POST /rest/v1/expenses");
    QVERIFY(lastPush >= 0);
    QVERIFY(indexOfFirst(requests, "GET /rest/v1/categories") > lastPush);
    QCOMPARE(m_device->requestCount("GET /rest/v1/categories"), 2);  // the cycle's pull and the first pull's
    QCOMPARE(m_device->sync->syncStatus(), SyncService::kSyncedStatus);
  }

  // The version compared is the update service's when it runs, else the one compiled in.
  void runningVersionIsTheUpdateServices() {
    awaitTask(m_device->sync->initialPull());
    QCOMPARE(m_device->preferences.value("app_last_run_version").toString(), buildVersion());

    FakePackageInformation package;
    package.versionText = QStringLiteral("1.0.12");
    package.buildNumberText = QStringLiteral("16");
    RecordingUrlLauncher launcher;
    ServiceLocator::lazyPut<AppUpdateService>(
        [&] { return new AppUpdateService(*m_device->client, m_device->preferences, package, launcher, nullptr); });
    const auto unregister = qScopeGuard([] { ServiceLocator::remove<AppUpdateService>(); });
    LogCapture log;
    awaitTask(m_device->sync->initialPull());
    QCOMPARE(m_device->preferences.value("app_last_run_version").toString(), QStringLiteral("1.0.12+16"));
    QCOMPARE(log.linesStartingWith("[SyncService] First pull: fetching every table").size(), 1);
  }

  // A staff device whose profile is not loaded yet loads it first, and so pulls its owner's store, not its own.
  void staffProfileIsLoadedBeforeTheStoreIsTaken() {
    const QString owner = m_device->storeId();
    const QString staffEmail = QStringLiteral("staff-%1@shop.example").arg(owner.left(8));
    SyncDevice staff(m_fixture.staffClient(*m_device->client, staffEmail));
    QVERIFY(staff.storeId() != owner);
    // The staff member's row on the server, which the device has not read yet.
    const QString staffId = staff.client->auth()->currentUser()->id;
    staff.account.gateway->profile = {{"id", staffId}, {"owner_id", owner}, {"role", "employee"}};

    awaitTask(staff.sync->initialPull());
    QCOMPARE(staff.storeId(), owner);
    QCOMPARE(staff.sync->syncStatus(), SyncService::kSyncedStatus);
    QCOMPARE(staff.cached("products", "p1").value("stock").toDouble(), 5.0);
  }

 private:
  QString sql(const QString& query) { return m_fixture.backend.sql(query); }

  BackendClientFixture m_fixture;
  std::unique_ptr<SyncDevice> m_device;
};

QTEST_GUILESS_MAIN(InitialPullTest)
#include "tst_initial_pull.moc"
