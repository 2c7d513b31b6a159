#include <QScopeGuard>
#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/clock.h"
#include "services/localdb/sync_operations.h"
#include "sync_device.h"

namespace {

QJsonObject expense(const QString& id) {
  return {{"id", id}, {"title", "إيجار"}, {"amount", 900}};
}

}  // namespace

// What starts a sync cycle on its own, against the real local backend: changes of the queue (one push-only cycle
// after the last of them), the backend coming back in reach, and the application returning to the foreground.
class SyncTriggersTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error())); }

  void init() {
    static int stores = 0;
    m_device =
        std::make_unique<SyncDevice>(m_fixture.ownerClient(QStringLiteral("triggers-%1@shop.example").arg(++stores)));
    m_device->sync->onInit();
  }

  void cleanup() {
    m_device->sync->onClose();
    m_device.reset();
    Clock::reset();
    sql("truncate public.expenses cascade");
  }

  void queueChangesStartOnePushOnlyCycleAfterTheLast() {
    Clock::setFixed(QDateTime::currentDateTimeUtc());
    QSignalSpy counts(m_device->store.service.get(), &LocalDbService::pendingCountChanged);
    QSignalSpy syncing(m_device->sync.get(), &SyncService::isSyncingChanged);
    m_device->queue("expenses", SyncOperation::kUpsert, "e1", expense("e1"));
    m_device->queue("expenses", SyncOperation::kUpsert, "e2", expense("e2"));
    QVERIFY(counts.wait());
    QCOMPARE(m_device->sync->pendingCount(), 2);

    // A change during the wait starts it again.
    Clock::advance(2000);
    m_device->queue("expenses", SyncOperation::kUpsert, "e3", expense("e3"));
    QVERIFY(counts.wait());
    Clock::advance(2000);  // past the first wait, within the second
    QTest::qWait(30);
    QCOMPARE(syncing.size(), 0);
    QVERIFY(m_device->requests.isEmpty());

    Clock::advance(1000);
    QTRY_COMPARE(syncing.size(), 2);                                // one cycle
    QCOMPARE(m_device->requestCount("POST /rest/v1/expenses"), 1);  // the three in one request
    QCOMPARE(m_device->requestCount("GET /rest/v1/expenses"), 0);   // push only
    QCOMPARE(m_device->sync->syncStatus(), SyncService::kCompleteStatus);
    QCOMPARE(m_device->sync->pendingCount(), 0);
    QCOMPARE(sql("select count(*) from public.expenses"), QStringLiteral("3"));
  }

  // A record the backend keeps refusing (409) with a later edit behind it: the automatic pushes try it with a
  // growing wait until it is failed, then stop, the edit counted with it instead of pending for ever.
  void aRefusedRecordIsRetriedWithGrowingWaitsAndThenLeftAlone() {
    sql("create or replace function public.refuse_e1() returns trigger language plpgsql as $$ begin "
        "if new.id = 'e1' then raise unique_violation using message = 'duplicate expense'; end if; "
        "return new; end $$;"
        "create trigger refuse_e1 before insert or update on public.expenses "
        "for each row execute function public.refuse_e1();");
    const auto dropTrigger = qScopeGuard([this] { sql("drop trigger refuse_e1 on public.expenses"); });
    Clock::setFixed(QDateTime::currentDateTimeUtc());
    QSignalSpy counts(m_device->store.service.get(), &LocalDbService::pendingCountChanged);
    m_device->queue("expenses", SyncOperation::kUpsert, "e1", expense("e1"));
    m_device->queue("expenses", SyncOperation::kUpdate, "e1", {{"amount", 950}});
    QVERIFY(counts.wait());

    // The first try 3 s after the change, then after 6 s and 12 s.
    const QString refused = QStringLiteral("POST /rest/v1/expenses 409");
    int tries = 0;
    for (const int wait : {3000, 6000, 12000}) {
      Clock::advance(wait - 1000);
      QTest::qWait(30);
      QCOMPARE(m_device->requestCount(refused), tries);
      const qsizetype notified = counts.size();
      Clock::advance(1000);
      ++tries;
      QTRY_COMPARE(m_device->requestCount(refused), tries);
      // The wait starts again when the queue's counts follow the attempt written after the cycle.
      QTRY_VERIFY(counts.size() > notified && !m_device->sync->isSyncing());
    }
    QTRY_COMPARE(m_device->sync->failedCount(), 2);
    QCOMPARE(m_device->store.service->pendingCount(), 0);

    // One more push-only cycle, 24 s on, finds nothing it may send; then none follows.
    QSignalSpy syncing(m_device->sync.get(), &SyncService::isSyncingChanged);
    for (int minute = 0; minute < 30; ++minute) Clock::advance(60'000);
    QTRY_COMPARE(syncing.size(), 2);
    QTest::qWait(30);
    QCOMPARE(syncing.size(), 2);
    QCOMPARE(m_device->requestCount("POST /rest/v1/expenses"), 3);
    QCOMPARE(m_device->requestCount("PATCH /rest/v1/expenses"), 0);
  }

  void queueChangesOutOfReachWait() {
    Clock::setFixed(QDateTime::currentDateTimeUtc());
    m_device->setBackendInReach(false);
    QSignalSpy counts(m_device->store.service.get(), &LocalDbService::pendingCountChanged);
    QSignalSpy syncing(m_device->sync.get(), &SyncService::isSyncingChanged);
    m_device->queue("expenses", SyncOperation::kUpsert, "e1", expense("e1"));
    QVERIFY(counts.wait());
    Clock::advance(3000);
    QTest::qWait(30);
    QCOMPARE(syncing.size(), 0);
    QCOMPARE(m_device->sync->pendingCount(), 1);
  }

  void backendBackInReachStartsACycle() {
    m_device->setBackendInReach(false);
    m_device->queue("expenses", SyncOperation::kUpsert, "e1", expense("e1"));
    QSignalSpy syncing(m_device->sync.get(), &SyncService::isSyncingChanged);
    m_device->setBackendInReach(true);
    QTRY_COMPARE(syncing.size(), 2);
    QCOMPARE(sql("select count(*) from public.expenses"), QStringLiteral("1"));
    QVERIFY(m_device->requestCount("GET /rest/v1/expenses") > 0);  // a whole cycle, with its pulls
  }

  void returningToTheForegroundStartsACycle_data() {
    QTest::addColumn<Qt::ApplicationState>("state");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<int>("cycles");
    QTest::newRow("back in the foreground") << Qt::ApplicationActive << false << 1;
    QTest::newRow("going to the background") << Qt::ApplicationInactive << false << 0;
    QTest::newRow("platform administrator") << Qt::ApplicationActive << true << 0;
  }

  void returningToTheForegroundStartsACycle() {
    QFETCH(Qt::ApplicationState, state);
    QFETCH(bool, admin);
    QFETCH(int, cycles);
    if (admin) m_device->account.setProfile({{"role", "admin"}});
    QSignalSpy syncing(m_device->sync.get(), &SyncService::isSyncingChanged);
    m_device->sync->didChangeAppLifecycleState(state);
    if (cycles > 0) QTRY_COMPARE(syncing.size(), 2);
    QTest::qWait(20);
    QCOMPARE(syncing.size(), 2 * cycles);
  }

 private:
  QString sql(const QString& query) { return m_fixture.backend.sql(query); }

  BackendClientFixture m_fixture;
  std::unique_ptr<SyncDevice> m_device;
};

QTEST_GUILESS_MAIN(SyncTriggersTest)
#include "tst_sync_triggers.moc"
