#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/clock.h"
#include "data/database/sqlite_connection.h"
#include "platform/key_value_store.h"
#include "presentation/dashboard/analytics/analytics_controller.h"
#include "presentation/dashboard/home/dashboard_controller.h"
#include "repository_fixture.h"
#include "services/remote/shared_settings_service.h"
#include "services/settings/settings_service.h"
#include "test_account.h"

namespace {

QJsonObject product(const QString& id, double price, double cost, double stock) {
  return {{"id", id}, {"name", id}, {"price", price}, {"cost_price", cost}, {"stock", stock}, {"category", "عام"}};
}

SaleItemModel line(const QString& productId, double price, double cost, double quantity) {
  SaleItemModel item;
  item.productId = productId;
  item.productName = productId;
  item.price = price;
  item.costPrice = cost;
  item.quantity = quantity;
  return item;
}

QDateTime at(int year, int month, int day, int hour = 12) {
  return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

}  // namespace

// The dashboard's figures on a real store, with sales written and returned by the point of sale's writers.
class DashboardControllerTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_folder;
  std::unique_ptr<KeyValueStore> m_preferences;
  std::unique_ptr<TestAccount> m_account;
  std::unique_ptr<SharedSettingsService> m_shared;
  std::unique_ptr<SettingsService> m_settings;
  std::unique_ptr<DashboardController> m_controller;

  DashboardController& dashboard() { return *m_controller; }
  void start() {
    m_controller = std::make_unique<DashboardController>(
        DashboardServices{.repository = *repo, .store = *db, .settings = m_settings.get()});
  }
  void fetch() { awaitTask(dashboard().fetchStats()); }

  // The worked example: 60 (cost 40) and 40 (cost 30), discount 10, paid in cash.
  SaleModel sellExample() {
    SaleModel sale;
    sale.total = 90;
    sale.discount = 10;
    sale.amountPaid = 90;
    const auto written = awaitTask(repo->performAtomicSaleInsertion(
        std::nullopt, {line("a", 60, 40, 1), line("b", 40, 30, 1)}, sale, std::nullopt));
    return written.sale;
  }
  QString lineOf(const SaleModel& sale, const QString& productId) {
    for (const SaleItemModel& item : awaitTask(repo->getSaleItems(*sale.id)))
      if (item.productId == productId) return *item.id;
    return {};
  }

 private slots:
  void initTestCase() { setUpRepository(); }

  void init() {
    resetRepository();
    Clock::setFixed(at(2024, 3, 15));
    m_controller.reset();
    m_settings.reset();
    m_shared.reset();
    m_account.reset();
    m_folder = std::make_unique<QTemporaryDir>();
    m_preferences = std::make_unique<KeyValueStore>(m_folder->filePath("preferences.ini"));
    m_account = std::make_unique<TestAccount>(m_preferences.get());
    m_shared =
        std::make_unique<SharedSettingsService>(&m_account->backend, [this] { return m_account->auth.activeUserId(); });
    m_settings = std::make_unique<SettingsService>(*m_preferences, *m_shared, m_account->auth);
    awaitTask(m_settings->init());
    seed("products", {product("a", 60, 40, 10), product("b", 40, 30, 10)});
    start();
  }

  void cleanup() {
    m_controller.reset();
    for (int round = 0; round < 20; ++round) {
      QCoreApplication::processEvents();
      awaitTask(db->database().run([](SqliteConnection&) { return 0; }));
    }
    Clock::reset();
  }

  // Stored total 90, profit 20; once the first line went back, what remains earns 10 less its discount share of 4,
  // and the overview, today's snapshot and the analytics agree on 6.
  void theWorkedExampleAgreesBeforeAndAfterAPartialReturn() {
    const SaleModel sale = sellExample();
    QCOMPARE(sale.total, 90.0);
    fetch();
    QCOMPARE(dashboard().totalSales(), 90.0);
    QCOMPARE(dashboard().salesProfit(), 20.0);
    QCOMPARE(dashboard().summaryNetSales(), 90.0);
    QCOMPARE(dashboard().summaryNetProfit(), 20.0);

    awaitTask(repo->returnSaleLine(lineOf(sale, "a"), 1, "1"));
    fetch();
    QCOMPARE(dashboard().totalSales(), 36.0);
    QCOMPARE(dashboard().salesProfit(), 6.0);
    QCOMPARE(dashboard().summaryNetSales(), 36.0);
    QCOMPARE(dashboard().summaryNetProfit(), 6.0);
    AnalyticsController analytics(AnalyticsServices{.repository = *repo, .store = *db});
    awaitTask(analytics.setPresetDateRange("this_month"));
    QCOMPARE(analytics.salesProfit(), 6.0);
    QCOMPARE(analytics.totalSales(), 36.0);
  }

  // A return counts on the day it happens: made and returned today nets nothing; last month's sale returned today
  // takes its value and profit off today, and stays in last month's figures.
  void returnsCountOnTheirOwnDay_data() {
    QTest::addColumn<QDateTime>("sold");
    QTest::addColumn<double>("todaySales");
    QTest::addColumn<double>("todayProfit");
    QTest::addColumn<double>("monthSales");
    QTest::newRow("sold today") << at(2024, 3, 15, 9) << 0.0 << 0.0 << 0.0;
    QTest::newRow("sold last month") << at(2024, 2, 20) << -90.0 << -20.0 << -90.0;
  }

  void returnsCountOnTheirOwnDay() {
    QFETCH(QDateTime, sold);
    QFETCH(double, todaySales);
    QFETCH(double, todayProfit);
    QFETCH(double, monthSales);
    Clock::setFixed(sold);
    const SaleModel sale = sellExample();
    Clock::setFixed(at(2024, 3, 15, 18));
    awaitTask(repo->returnSale(*sale.id));
    fetch();
    QCOMPARE(dashboard().totalSales(), 0.0);
    QCOMPARE(dashboard().salesProfit(), 0.0);
    QCOMPARE(dashboard().summaryNetSales(), todaySales);
    QCOMPARE(dashboard().summaryNetProfit(), todayProfit);
    awaitTask(dashboard().setSummaryPeriod("month"));
    QCOMPARE(dashboard().summaryNetSales(), monthSales);
  }

  // A return in the last second of the day still counts on that day; a sale stamped in UTC is read on its local day.
  void daysAreLocalAndHalfOpen() {
    Clock::setFixed(at(2024, 3, 14, 10));
    const SaleModel sale = sellExample();
    Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59, 999)));
    awaitTask(repo->returnSale(*sale.id));
    Clock::setFixed(at(2024, 3, 15));
    QJsonObject utcSale{{"id", "utc"}, {"total", 50}, {"amount_paid", 50}, {"payment_type", "cash"}};
    utcSale["date"] = QDateTime(QDate(2024, 3, 15), QTime(0, 30)).toUTC().toString(Qt::ISODateWithMs);
    seed("sales", {utcSale});
    fetch();
    QCOMPARE(dashboard().summaryNetSales(), 50.0 - 90.0);
  }

  // Only stock in hand and money owed to suppliers count; a supplier in credit and an out-of-stock product add
  // nothing.
  void stockAndSupplierFiguresCountOnlyPositives() {
    seed("products", {product("a", 60, 40, 2), product("b", 40, 30, 0), product("c", 10, 15, -3)});
    seed("persons", {{{"id", "s1"}, {"name", "S1"}, {"type", "supplier"}, {"balance", 300}},
                     {{"id", "s2"}, {"name", "S2"}, {"type", "supplier"}, {"balance", -200}},
                     {{"id", "c1"}, {"name", "C1"}, {"type", "customer"}, {"balance", 500}}});
    fetch();
    QCOMPARE(dashboard().expectedInventoryProfit(), 40.0);
    QCOMPARE(dashboard().supplierDebt(), 300.0);
  }

  // Ten change notices 20 ms apart cost one fetch, 250 ms after the last; none runs before.
  void aBurstOfChangesCoalescesIntoOneFetch() {
    QSignalSpy figures(&dashboard(), &DashboardController::figuresChanged);
    for (int change = 0; change < 10; ++change) {
      dashboard().scheduleRefresh();
      Clock::advance(20);
      QCoreApplication::processEvents();
    }
    Clock::advance(DashboardController::kRefreshDelay.count() - 21);
    QCoreApplication::processEvents();
    QCOMPARE(dashboard().fetches(), 0);
    Clock::advance(1);
    QTRY_COMPARE(figures.count(), 1);
    QCOMPARE(dashboard().fetches(), 1);
  }

  // Any number of asks while a fetch runs make exactly one more, kRefreshDelay after it ends; its figures are the
  // newest.
  void asksDuringAFetchRunOnceAfterIt() {
    // The store's worker is held, so the first fetch is surely still reading while the others ask: a read that is
    // done before its caller awaits it does not suspend the caller.
    QSemaphore hold;
    db->database().submit([&hold](SqliteConnection&) {
      hold.acquire();
      return 0;
    });
    QCoro::Task<> running = dashboard().fetchStats();
    awaitTask(dashboard().fetchStats());
    dashboard().scheduleRefresh();
    awaitTask(dashboard().fetchStats(false));
    hold.release();
    sellExample();
    awaitTask(std::move(running));
    QCOMPARE(dashboard().fetches(), 1);
    QSignalSpy figures(&dashboard(), &DashboardController::figuresChanged);
    Clock::advance(DashboardController::kRefreshDelay.count());
    QTRY_COMPARE(figures.count(), 1);
    QCOMPARE(dashboard().fetches(), 2);
    QCOMPARE(dashboard().totalSales(), 90.0);
    Clock::advance(10 * DashboardController::kRefreshDelay.count());
    QCoreApplication::processEvents();
    QCOMPARE(dashboard().fetches(), 2);
  }

  // Closed, the controller runs no refresh that was pending.
  void aClosedDashboardIsNotRefreshed() {
    dashboard().scheduleRefresh();
    dashboard().onClose();
    Clock::advance(DashboardController::kRefreshDelay.count());
    QCoreApplication::processEvents();
    QCOMPARE(dashboard().fetches(), 0);
  }

  // The period is the shop's preference: stored, then only the snapshot is worked out again.
  void choosingTheMonthKeepsItAndRecomputesTheSnapshot() {
    QJsonObject expense{{"id", "e1"}, {"title", "rent"}, {"amount", 30}, {"category", "rent"}};
    expense["date"] = at(2024, 3, 2).toString(Qt::ISODate);
    seed("expenses", {expense});
    sellExample();
    fetch();
    QCOMPARE(dashboard().summaryExpenses(), 0.0);
    QSignalSpy overview(&dashboard(), &DashboardController::figuresChanged);
    awaitTask(dashboard().setSummaryPeriod("month"));
    QCOMPARE(m_settings->summaryPeriod(), QStringLiteral("month"));
    QCOMPARE(dashboard().summaryPeriod(), QStringLiteral("month"));
    QCOMPARE(dashboard().summaryExpenses(), 30.0);
    QCOMPARE(dashboard().summaryNetProfit(), 20.0 - 30.0);
    QCOMPARE(overview.count(), 0);
  }
};

QTEST_MAIN(DashboardControllerTest)
#include "tst_dashboard_controller.moc"
