#include <QTimer>

#include "data/database/sqlite_connection.h"
#include "repository_fixture.h"

namespace {

// Another program's connection to the store's file that takes the write lock and gives it back a second later.
class LockHolder {
 public:
  explicit LockHolder(const QString& path) : m_connection(path) {
    m_connection.exec(QStringLiteral("BEGIN IMMEDIATE;"));
    QTimer::singleShot(1000, [this] {
      m_connection.exec(QStringLiteral("ROLLBACK;"));
      m_released = true;
    });
  }
  bool released() const { return m_released; }

 private:
  SqliteConnection m_connection;
  bool m_released = false;
};

SaleItemModel teaLine() {
  SaleItemModel item;
  item.productId = QStringLiteral("tea");
  item.productName = QStringLiteral("Tea");
  item.quantity = 2;
  item.price = 7;
  return item;
}

}  // namespace

// A write lock that another program holds for a second is waited for: the store opens and a sale is written once it
// is gone, instead of failing with "database is locked".
class LockedStoreTest : public QObject, public RepositoryFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { setUpRepository(); }
  void init() { resetRepository(); }

  void openingWaitsForTheLock_data() {
    QTest::addColumn<bool>("earlierRun");
    QTest::newRow("new file") << false;
    QTest::newRow("file of an earlier run") << true;
  }
  void openingWaitsForTheLock() {
    QFETCH(bool, earlierRun);
    TemporaryStore store;
    if (earlierRun) {
      awaitTask(store.service->cacheRecords(QStringLiteral("products"), {record(QStringLiteral("coffee"))}));
      store.reopen();
    }
    LockHolder holder(store.path());
    awaitTask(store.service->cacheRecords(QStringLiteral("products"), {record(QStringLiteral("tea"))}));
    QVERIFY(holder.released());
    QVERIFY(awaitTask(store.service->getCachedRecordById(QStringLiteral("products"), QStringLiteral("tea"))));
    QCOMPARE(countInFile(store.path(), QStringLiteral("SELECT COUNT(*) FROM data_cache")), earlierRun ? 2 : 1);
  }

  void saleWaitsForTheLock() {
    seed(QStringLiteral("warehouses"), {{{"id", "w1"}, {"name", "main"}, {"is_default", true}}});
    seed(QStringLiteral("products"), {{{"id", "tea"}, {"name", "Tea"}, {"price", 7}, {"stock", 10}}});
    SaleModel sale;
    sale.devicePrefix = QStringLiteral("A");
    sale.total = 14;

    LockHolder holder(storePath());
    const LocalRepository::SaleInvoice written =
        awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {teaLine()}, sale, std::nullopt));
    QVERIFY(holder.released());
    QCOMPARE(written.sale.serialNumber, 1);
    QCOMPARE(cached(QStringLiteral("products"), QStringLiteral("tea"))->value("stock").toDouble(), 8.0);
    QCOMPARE(countInFile(storePath(), QStringLiteral("SELECT COUNT(*) FROM sync_queue WHERE target_table = 'sales'")),
             1);
  }
};

QTEST_GUILESS_MAIN(LockedStoreTest)
#include "tst_locked_store.moc"
