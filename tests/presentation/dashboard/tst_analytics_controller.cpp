#include <QSignalSpy>

#include "core/clock.h"
#include "data/database/sqlite_connection.h"
#include "presentation/dashboard/analytics_controller.h"
#include "presentation/dashboard/report_documents.h"
#include "repository_fixture.h"

namespace {

QDateTime at(int year, int month, int day, int hour = 12) {
  return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

QString stamp(const QDateTime& moment) {
  return moment.toString(Qt::ISODateWithMs);
}

QJsonObject sale(const QString& id, double total, const QString& type, double paid, const QDateTime& date,
                 double discount = 0) {
  return {{"id", id},
          {"total", total},
          {"payment_type", type},
          {"amount_paid", paid},
          {"date", stamp(date)},
          {"discount", discount},
          {"serial_number", 1}};
}

QJsonObject saleLine(const QString& id, const QString& saleId, const QString& product, double price, double cost,
                     double quantity, double returned = 0) {
  return {{"id", id},           {"sale_id", saleId},    {"product_name", product},      {"price", price},
          {"cost_price", cost}, {"quantity", quantity}, {"returned_quantity", returned}};
}

QJsonObject vaultRow(const QString& id, const QString& type, double amount, const QDateTime& date) {
  return {{"id", id}, {"type", type}, {"amount", amount}, {"title", type}, {"date", stamp(date)}};
}

struct RecordedDocuments : ReportDocuments {
  QStringList labels;
  QList<AnalyticsFigures> analytics;
  QCoro::Task<> showAnalyticsReport(QString periodLabel, AnalyticsFigures figures) override {
    labels << periodLabel;
    analytics << figures;
    co_return;
  }
};

}  // namespace

// The analytics of a period on a real store: the presets and their days, each column of the figures, and the
// document they are handed to.
class AnalyticsControllerTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  RecordedDocuments m_documents;
  std::unique_ptr<AnalyticsController> m_controller;

  AnalyticsController& analytics() { return *m_controller; }

 private slots:
  void initTestCase() { setUpRepository(); }

  void init() {
    resetRepository();
    Clock::setFixed(at(2024, 3, 15));
    m_documents = {};
    m_controller =
        std::make_unique<AnalyticsController>(AnalyticsServices{.repository = *repo, .documents = &m_documents});
  }

  void cleanup() {
    m_controller.reset();
    for (int round = 0; round < 20; ++round) {
      QCoreApplication::processEvents();
      awaitTask(db->database().run([](SqliteConnection&) { return 0; }));
    }
    Clock::reset();
  }

  // Clock presets by the calendar, weeks from Saturday, and what each chip reads.
  void presetsGiveWholeDays_data() {
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("label");
    QTest::newRow("today") << "today" << QDate(2024, 3, 15) << QDate(2024, 3, 15) << QDate(2024, 3, 15) << "اليوم";
    QTest::newRow("yesterday across a leap day")
        << "yesterday" << QDate(2024, 3, 1) << QDate(2024, 2, 29) << QDate(2024, 2, 29) << "أمس";
    QTest::newRow("this week on a Sunday")
        << "this_week" << QDate(2024, 3, 17) << QDate(2024, 3, 16) << QDate(2024, 3, 17) << "هذا الأسبوع";
    QTest::newRow("this week on its Saturday")
        << "this_week" << QDate(2024, 3, 16) << QDate(2024, 3, 16) << QDate(2024, 3, 16) << "هذا الأسبوع";
    QTest::newRow("this month in December")
        << "this_month" << QDate(2024, 12, 10) << QDate(2024, 12, 1) << QDate(2024, 12, 31) << "هذا الشهر";
    QTest::newRow("all") << "all" << QDate(2024, 3, 15) << QDate(1970, 1, 1) << QDate(2999, 12, 31) << "كامل المدة";
    QTest::newRow("an unknown id reads 30 days")
        << "later" << QDate(2024, 3, 15) << QDate(2024, 2, 14) << QDate(2024, 3, 15) << "كامل المدة";
  }

  void presetsGiveWholeDays() {
    QFETCH(QString, preset);
    QFETCH(QDate, today);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, label);
    Clock::setFixed(QDateTime(today, QTime(23, 30)));
    awaitTask(analytics().setPresetDateRange(preset));
    QCOMPARE(analytics().startDate(), first);
    QCOMPARE(analytics().endDate(), last);
    QCOMPARE(analytics().activeFilterLabel(), label);
  }

  void pickedPeriodsKeepTheirDays_data() {
    QTest::addColumn<AnalyticsPeriod>("picked");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("label");
    QTest::newRow("February of a leap year") << AnalyticsPeriod::month(2024, 2) << QDate(2024, 2, 29) << "شهر 2/2024";
    QTest::newRow("a year") << AnalyticsPeriod::year(2023) << QDate(2023, 12, 31) << "سنة 2023";
    QTest::newRow("a range given backwards")
        << AnalyticsPeriod::range(QDate(2024, 3, 9), QDate(2024, 3, 2)) << QDate(2024, 3, 9) << "فترة مخصصة";
  }

  void pickedPeriodsKeepTheirDays() {
    QFETCH(AnalyticsPeriod, picked);
    QFETCH(QDate, last);
    QFETCH(QString, label);
    QCOMPARE(picked.lastDay(), last);
    QCOMPARE(picked.label(), label);
    // A reload on another day leaves a picked period where it was.
    QCOMPARE(picked.at(QDate(2030, 1, 1)), picked);
  }

  // The last second of a picked month still counts, and "all" reaches 1999 and 2999.
  void periodsCountToTheirLastMoment() {
    seed("sales", {sale("s1", 10, "cash", 10, at(1999, 6, 1)), sale("s2", 20, "cash", 20, at(2999, 6, 1)),
                   sale("s3", 40, "cash", 40, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)))});
    awaitTask(analytics().setPresetDateRange("all"));
    QCOMPARE(analytics().totalSales(), 70.0);
    QCOMPARE(analytics().salesCount(), 3);
    awaitTask(analytics().pickMonth(2024, 2));
    QCOMPARE(analytics().totalSales(), 40.0);
  }

  // Each column of a month with the awkward records: a sale returned in full within the month, a sale without lines,
  // a partial sale and a partial purchase paid over its total, and vault rows of every kind.
  void eachRecordLandsInItsColumn() {
    const QDateTime day = at(2024, 3, 10);
    QJsonObject returned = sale("back", 50, "cash", 50, day);
    returned["is_return"] = true;
    returned["returned_at"] = stamp(at(2024, 3, 11));
    seed("sales", {returned, sale("bare", 45, "cash", 45, day, 5), sale("part", 100, "partial", 40, day),
                   sale("quote", 999, "cash", 0, day)});
    QJsonObject quotation = *cached("sales", "quote");
    quotation["is_quotation"] = true;
    seed("sales", {quotation});
    seed("sale_items", {saleLine("l1", "back", "tea", 50, 20, 1), saleLine("l2", "part", "tea", 10, 6, 6),
                        saleLine("l3", "part", "rice", 40, 30, 1)});
    QJsonObject overpaid{
        {"id", "p1"}, {"total", 100}, {"amount_paid", 150}, {"payment_type", "partial"}, {"date", stamp(day)}};
    QJsonObject onCredit{
        {"id", "p2"}, {"total", 70}, {"amount_paid", 0}, {"payment_type", "credit"}, {"date", stamp(day)}};
    seed("purchases", {overpaid, onCredit});
    seed("vault_transactions", {vaultRow("v1", "expense", -80, day), vaultRow("v2", "expense_reversal", 50, day),
                                vaultRow("v3", "discount", -20, day), vaultRow("v4", "debt_increase", 300, day),
                                vaultRow("v5", "sale", 95, day), vaultRow("v6", "deposit", 10, day)});
    awaitTask(analytics().pickMonth(2024, 3));

    QCOMPARE(analytics().totalSales(), 145.0);
    QCOMPARE(analytics().cashSales(), 85.0);
    QCOMPARE(analytics().creditSales(), 60.0);
    QCOMPARE(analytics().salesCount(), 3);
    // tea 6 x 4 + rice 10, less the bare sale's whole discount.
    QCOMPARE(analytics().salesProfit(), 34.0 - 5.0);
    QCOMPARE(analytics().figures().topSellingProducts, (RankedAmounts{{"tea", 6}, {"rice", 1}}));
    QCOMPARE(analytics().figures().topProfitableProducts, (RankedAmounts{{"tea", 24}, {"rice", 10}}));

    QCOMPARE(analytics().totalPurchases(), 170.0);
    QCOMPARE(analytics().cashPurchases(), 100.0);
    QCOMPARE(analytics().creditPurchases(), 70.0);
    QCOMPARE(analytics().purchasesCount(), 2);

    QCOMPARE(analytics().totalWithdrawals(), 30.0);
    QCOMPARE(analytics().totalDeposits(), 105.0);
  }

  // Stock values count only what is in hand; the low-stock list keeps what is out; expenses rank by category.
  void stockAndExpensesRank() {
    QJsonObject expired{{"id", "milk"},
                        {"name", "milk"},
                        {"price", 3},
                        {"cost_price", 2},
                        {"stock", 4},
                        {"category", ""},
                        {"expiry_date", stamp(at(2024, 3, 1))}};
    QJsonObject empty{{"id", "salt"},
                      {"name", "salt"},
                      {"price", 9},
                      {"cost_price", 1},
                      {"stock", 0},
                      {"category", "dry"},
                      {"expiry_date", stamp(at(2024, 3, 20))}};
    QJsonObject plenty{{"id", "rice"},    {"name", "rice"}, {"price", 5},
                       {"cost_price", 4}, {"stock", 40},    {"category", "dry"}};
    seed("products", {expired, empty, plenty});
    QJsonObject rent{
        {"id", "e1"}, {"title", "rent"}, {"amount", 300}, {"category", "rent"}, {"date", stamp(at(2024, 3, 2))}};
    QJsonObject power{
        {"id", "e2"}, {"title", "power"}, {"amount", 500}, {"category", "bills"}, {"date", stamp(at(2024, 3, 3))}};
    seed("expenses", {rent, power});
    awaitTask(analytics().loadAllReports());
    QCOMPARE(analytics().inventoryCostValue(), 168.0);
    QCOMPARE(analytics().inventorySaleValue(), 212.0);
    QCOMPARE(analytics().figures().stockByCategory, (RankedAmounts{{"dry", 40}, {"غير مصنف", 4}}));
    QCOMPARE(analytics().figures().lowStockProducts.size(), 1);
    QCOMPARE(analytics().figures().nearExpiryProducts.size(), 1);
    QCOMPARE(*analytics().figures().nearExpiryProducts[0].id, QStringLiteral("milk"));
    QCOMPARE(analytics().figures().expensesByCategory, (RankedAmounts{{"bills", 500}, {"rent", 300}}));
    QCOMPARE(analytics().netProfitAmount(), -800.0);
  }

  // The document gets the period's label and the figures on screen.
  void theReportIsHandedTheFiguresShown() {
    seed("sales", {sale("s1", 10, "cash", 10, at(2024, 3, 15))});
    awaitTask(analytics().setPresetDateRange("today"));
    awaitTask(analytics().exportAnalyticsReport());
    QCOMPARE(m_documents.labels, QStringList{"اليوم"});
    QCOMPARE(m_documents.analytics[0].totalSales, 10.0);
  }
};

Q_DECLARE_METATYPE(AnalyticsPeriod)

QTEST_MAIN(AnalyticsControllerTest)
#include "tst_analytics_controller.moc"
