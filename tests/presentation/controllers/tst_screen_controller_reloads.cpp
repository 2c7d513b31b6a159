#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/service_locator.h"
#include "presentation/frame/screen_controller.h"
#include "services/localdb/local_db_service.h"
#include "services/localdb/sync_operations.h"
#include "sync_device.h"

namespace {

// Screen controllers as the real ones are written: their services through the constructor, a reload on the tables
// their screen shows.
class ExpensesScreenController : public ScreenController {
 public:
  ExpensesScreenController(StoreChanges* changes, QObject* parent) : ScreenController(changes, parent) {
    reloadOn({QStringLiteral("vault_transactions"), QStringLiteral("expenses")}, [this] { ++reloads; });
  }
  int reloads = 0;
};

class CategoriesScreenController : public ScreenController {
 public:
  CategoriesScreenController(StoreChanges* changes, QObject* parent) : ScreenController(changes, parent) {
    reloadOn({QStringLiteral("categories")}, [this] { ++reloads; });
  }
  int reloads = 0;
};

}  // namespace

// A registered screen controller reloads once for each pull (a sync cycle, a realtime flush) that brought rows of
// the tables it shows, against the real local backend, however many tables and rows the pull wrote; a registered one
// that nobody looked up is never built by a pull, and neither is one removed since.
class ScreenControllerReloadsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    const QString email = QStringLiteral("screens@shop.example");
    m_screens = std::make_unique<SyncDevice>(m_fixture.ownerClient(email), SyncDevice::Feed::Realtime);
    m_till = std::make_unique<SyncDevice>(m_fixture.signedIn(email));
  }

  void cleanupTestCase() {
    ServiceLocator::remove<ExpensesScreenController>();
    ServiceLocator::remove<CategoriesScreenController>();
    m_screens.reset();
    m_till.reset();
  }

  void reloadsOncePerPullOfItsTables() {
    int built = 0;
    ServiceLocator::lazyPut<ExpensesScreenController>(
        [&] {
          ++built;
          return new ExpensesScreenController(&m_screens->store.service->changes(), this);
        },
        true);
    ServiceLocator::lazyPut<CategoriesScreenController>(
        [&] {
          ++built;
          return new CategoriesScreenController(&m_screens->store.service->changes(), this);
        },
        true);
    // Its screen is shown; the categories' screen never is.
    ExpensesScreenController* expenses = ServiceLocator::find<ExpensesScreenController>();
    QCOMPARE(built, 1);

    sell(QStringLiteral("e1"));
    m_screens->runCycle();
    awaitTask(expenses->reloadsSettled());
    QCOMPARE(expenses->reloads, 1);
    QCOMPARE(expenses->reloadCount(), 1);
    QCOMPARE(built, 1);

    // The realtime feed hears the till's next expense and pulls it: one more reload.
    awaitTask(m_screens->realtime->startListening());
    QTRY_VERIFY(m_screens->realtime->isConnected());
    QSignalSpy flushes(m_screens->realtime.get(), &RealtimeService::flushed);
    sell(QStringLiteral("e2"));
    QTRY_COMPARE_WITH_TIMEOUT(flushes.size(), 1, 5000);
    QTRY_COMPARE(expenses->reloads, 2);
    awaitTask(m_screens->realtime->stopListening());

    // Gone with its screens (a restart renews them): the next pull builds none.
    QVERIFY(ServiceLocator::remove<ExpensesScreenController>());
    sell(QStringLiteral("e3"));
    m_screens->runCycle();
    QCOMPARE(built, 1);
  }

 private:
  // Another device of the store records an expense and pushes it.
  void sell(const QString& id) {
    m_till->queue("expenses", SyncOperation::kUpsert, id, {{"id", id}, {"title", "إيجار"}, {"amount", 900}});
    QCOMPARE(m_till->push(), QStringList{"expenses"});
  }

  BackendClientFixture m_fixture;
  std::unique_ptr<SyncDevice> m_screens;
  std::unique_ptr<SyncDevice> m_till;
};

QTEST_GUILESS_MAIN(ScreenControllerReloadsTest)
#include "tst_screen_controller_reloads.moc"
