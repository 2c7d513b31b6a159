#include <QCoroSignal>
#include <QPointer>
#include <QSignalSpy>

#include "core/clock.h"
#include "data/database/sqlite_connection.h"
#include "presentation/dashboard/analytics/analytics_controller.h"
#include "presentation/dashboard/analytics/report_documents.h"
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

QJsonObject product(const QString& id, double cost, std::optional<QString> supplier = std::nullopt,
                    const QString& barcode = {}, int factor = 1) {
  QJsonObject product{{"id", id},
                      {"name", id},
                      {"price", 10},
                      {"cost_price", cost},
                      {"stock", 5},
                      {"barcode", barcode},
                      {"conversion_factor", factor}};
  if (supplier) product["supplier_id"] = *supplier;
  return product;
}

QJsonObject purchase(const QString& id, const QString& supplier, const QDateTime& date) {
  return {{"id", id}, {"supplier_id", supplier}, {"total", 1}, {"payment_type", "cash"}, {"date", stamp(date)}};
}

QJsonObject purchaseLine(const QString& id, const QString& purchaseId, const QString& product, double cost,
                         bool carton = false, int factor = 1) {
  return {{"id", id},
          {"purchase_id", purchaseId},
          {"product_id", product},
          {"product_name", product},
          {"cost_price", cost},
          {"quantity", 1},
          {"is_sub_unit", carton},
          {"conversion_factor", factor}};
}

QStringList names(const QList<SupplierSalesReportGroup>& groups) {
  QStringList names;
  for (const SupplierSalesReportGroup& group : groups) names << group.supplierName;
  return names;
}

QJsonObject vaultRow(const QString& id, const QString& type, double amount, const QDateTime& date) {
  return {{"id", id}, {"type", type}, {"amount", amount}, {"title", type}, {"date", stamp(date)}};
}

// A document being laid out until it is told it is done.
class LayingOut : public QObject {
  Q_OBJECT
 signals:
  void done();
};

struct RecordedDocuments : ReportDocuments {
  struct SupplierReport {
    QString label;
    QList<SupplierSalesReportGroup> groups;
  };
  QStringList labels;
  QList<AnalyticsFigures> analytics;
  QList<SupplierReport> supplierReports;
  QCoro::Task<> showSupplierSalesProfitReport(QString periodLabel, QList<SupplierSalesReportGroup> groups) override {
    supplierReports << SupplierReport{periodLabel, groups};
    co_return;
  }
  QCoro::Task<> showDailySummaryReport(DailyJournalDay) override { co_return; }
  // With `layingOut`, a report handed over is finished when it is done.
  QPointer<LayingOut> layingOut;
  QCoro::Task<> showAnalyticsReport(std::optional<QString> periodLabel, AnalyticsFigures figures) override {
    labels << periodLabel.value_or(QStringLiteral("(all)"));
    analytics << figures;
    if (layingOut) co_await qCoro(layingOut.data(), &LayingOut::done);
  }
};

}  // namespace

Q_DECLARE_METATYPE(AnalyticsPeriod)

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
    m_controller = std::make_unique<AnalyticsController>(
        AnalyticsServices{.repository = *repo, .store = *db, .documents = &m_documents});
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

  // A product naming its supplier stays with it whoever sold it last; one naming none goes to its newest supplier;
  // one never bought goes to the group without supplier, listed last; a supplier no person has is unregistered.
  // The customers who bought the most in the period, by what their sales still hold: a return taken off, a sale of
  // another month, a quotation and a walk-in sale left out, equal purchases ranked by the larger balance.
  void topCustomersBoughtTheMost() {
    seed("persons", {{{"id", "A"}, {"name", "Amal"}, {"type", "customer"}, {"balance", 0}},
                     {{"id", "B"}, {"name", "Basma"}, {"type", "customer"}, {"balance", 50}},
                     {{"id", "C"}, {"name", "Chadi"}, {"type", "customer"}, {"balance", 10}},
                     {{"id", "D"}, {"name", "Dalia"}, {"type", "customer"}, {"balance", 900}}});
    const auto of = [](QJsonObject sale, const QString& customer) {
      sale["customer_id"] = customer;
      return sale;
    };
    QJsonObject quotation = of(sale("q", 5000, "cash", 0, at(2024, 3, 5)), "D");
    quotation["is_quotation"] = true;
    QJsonObject returned = of(sale("r", 0, "cash", 0, at(2024, 3, 6)), "A");
    returned["returned_at"] = stamp(at(2024, 3, 7));
    seed("sales",
         {of(sale("a1", 100, "cash", 100, at(2024, 3, 2)), "A"), returned,
          of(sale("b1", 300, "credit", 0, at(2024, 3, 3)), "B"), of(sale("c1", 300, "cash", 300, at(2024, 3, 4)), "C"),
          of(sale("d1", 9000, "cash", 9000, at(2024, 2, 28)), "D"), quotation,
          sale("walk-in", 7000, "cash", 7000, at(2024, 3, 8))});
    seed("sale_items", {saleLine("rl", "r", "x", 400, 1, 1, 1)});
    awaitTask(analytics().pickMonth(2024, 3));
    QStringList names;
    for (const PersonModel& customer : analytics().topCustomers()) names << customer.name;
    QCOMPARE(names, (QStringList{"Basma", "Chadi", "Amal"}));
  }

  void productsAreAttributedToTheirSupplier() {
    seed("persons", {{{"id", "S"}, {"name", "Sami"}, {"type", "supplier"}, {"phone", "0100"}},
                     {{"id", "T"}, {"name", "Tarek"}, {"type", "supplier"}}});
    seed("products", {product("named", 1, QString("S")), product("bought", 1), product("loose", 1),
                      product("ghost", 1, QString("X"))});
    seed("purchases", {purchase("old", "S", at(2024, 1, 1)), purchase("new", "T", at(2024, 2, 1))});
    seed("purchase_items", {purchaseLine("o1", "old", "bought", 1), purchaseLine("n1", "new", "bought", 1),
                            purchaseLine("n2", "new", "named", 1)});
    seed("sales", {sale("s1", 0, "cash", 0, at(2024, 3, 10))});
    seed("sale_items", {saleLine("l1", "s1", "named", 10, 1, 5), saleLine("l2", "s1", "bought", 10, 1, 1),
                        saleLine("l3", "s1", "loose", 10, 1, 9), saleLine("l4", "s1", "ghost", 10, 1, 2)});
    awaitTask(analytics().pickMonth(2024, 3));
    const QList<SupplierSalesReportGroup>& groups = analytics().supplierSalesGroups();
    QCOMPARE(names(groups), (QStringList{"Sami", "مورد غير مسجل", "Tarek", "أصناف عامة (بدون مورد)"}));
    QCOMPARE(groups[0].supplierPhone, std::optional<QString>("0100"));
    QCOMPARE(groups[2].items[0].name, QStringLiteral("bought"));
    QCOMPARE(analytics().topProfitableSupplierName(), QStringLiteral("Sami"));
  }

  // The cost of a line: its own, else the product's, else the newest purchase's converted to the unit sold, else
  // none (all of the sale is profit).
  void costsFallBackInOrder_data() {
    QTest::addColumn<double>("lineCost");
    QTest::addColumn<double>("productCost");
    QTest::addColumn<bool>("bought");
    QTest::addColumn<bool>("soldInCartons");
    QTest::addColumn<double>("profit");
    // Two lines' worth: quantity 2 at price 10 (a carton of 6 when sold in cartons).
    QTest::newRow("the line's") << 4.0 << 3.0 << true << false << 12.0;
    QTest::newRow("the product's") << 0.0 << 3.0 << true << false << 14.0;
    QTest::newRow("the newest purchase's") << 0.0 << 0.0 << true << false << 16.0;
    QTest::newRow("the newest purchase's, by the carton") << 0.0 << 0.0 << true << true << 20.0 - 12 * 2.0;
    QTest::newRow("none") << 0.0 << 0.0 << false << false << 20.0;
  }

  void costsFallBackInOrder() {
    QFETCH(double, lineCost);
    QFETCH(double, productCost);
    QFETCH(bool, bought);
    QFETCH(bool, soldInCartons);
    QFETCH(double, profit);
    seed("products", {product("tea", productCost, std::nullopt, {}, 6)});
    if (bought) {
      // An older purchase at 5 a piece, the newest at 12 a carton of 6: 2 a piece.
      seed("purchases", {purchase("p1", "S", at(2024, 1, 1)), purchase("p2", "S", at(2024, 2, 1))});
      seed("purchase_items", {purchaseLine("a", "p1", "tea", 5), purchaseLine("b", "p2", "tea", 12, true, 6)});
    }
    seed("sales", {sale("s1", 20, "cash", 20, at(2024, 3, 10))});
    QJsonObject line = saleLine("l1", "s1", "tea", 10, lineCost, 2);
    line["is_sub_unit"] = soldInCartons;
    line["conversion_factor"] = 6;
    seed("sale_items", {line});
    awaitTask(analytics().pickMonth(2024, 3));
    QCOMPARE(analytics().supplierSalesGroups().size(), 1);
    QCOMPARE(analytics().totalSupplierReportProfit(), profit);
    QCOMPARE(analytics().totalSupplierReportQuantity(), soldInCartons ? 12.0 : 2.0);
  }

  // A search for "12" keeps the group one of whose items has the barcode 5012, with all its items; the document
  // gets the matching groups (and totals what it lists) while the screen's totals stay those of all.
  void theSearchNarrowsTheListButNotTheTotals() {
    seed("persons", {{{"id", "S"}, {"name", "Sami"}, {"type", "supplier"}},
                     {{"id", "T"}, {"name", "Tarek"}, {"type", "supplier"}}});
    seed("products", {product("tea", 1, QString("S"), "5012"), product("rice", 1, QString("S"), "7000"),
                      product("salt", 1, QString("T"), "8000")});
    seed("sales", {sale("s1", 0, "cash", 0, at(2024, 3, 10))});
    seed("sale_items", {saleLine("l1", "s1", "tea", 10, 1, 1), saleLine("l2", "s1", "rice", 10, 1, 1),
                        saleLine("l3", "s1", "salt", 10, 1, 1)});
    awaitTask(analytics().pickMonth(2024, 3));
    analytics().setSupplierSearchQuery(" 12 ");
    const QList<SupplierSalesReportGroup> shown = analytics().filteredSupplierSalesGroups();
    QCOMPARE(names(shown), QStringList{"Sami"});
    QCOMPARE(shown[0].items.size(), 2);
    awaitTask(analytics().exportSupplierSalesReportPdf());
    QCOMPARE(m_documents.supplierReports.size(), 1);
    QCOMPARE(m_documents.supplierReports[0].label, QStringLiteral("شهر 3/2024"));
    QCOMPARE(names(m_documents.supplierReports[0].groups), QStringList{"Sami"});
    QCOMPARE(analytics().totalSupplierReportSales(), 30.0);
    QCOMPARE(analytics().totalSupplierReportProfit(), 27.0);
    QCOMPARE(analytics().totalSupplierReportQuantity(), 3.0);
  }

  // Three changes 100 ms apart reload once, 400 ms after the third; a chip reloads at once.
  void changesCoalesceIntoOneReload() {
    QSignalSpy figures(&analytics(), &AnalyticsController::figuresChanged);
    for (int change = 0; change < 3; ++change) {
      analytics().scheduleRefresh();
      Clock::advance(100);
      QCoreApplication::processEvents();
    }
    Clock::advance(AnalyticsController::kRefreshDelay.count() - 101);
    QCoreApplication::processEvents();
    QCOMPARE(analytics().loads(), 0);
    Clock::advance(1);
    QTRY_COMPARE(figures.count(), 1);
    QCOMPARE(analytics().loads(), 1);
    awaitTask(analytics().setPresetDateRange("today"));
    QCOMPARE(analytics().loads(), 2);
  }

  // The document gets the period's label (none for the whole history) and the figures on screen.
  void theReportIsHandedTheFiguresShown() {
    seed("sales", {sale("s1", 10, "cash", 10, at(2024, 3, 15))});
    awaitTask(analytics().exportAnalyticsReport());
    awaitTask(analytics().setPresetDateRange("today"));
    awaitTask(analytics().exportAnalyticsReport());
    QCOMPARE(m_documents.labels, (QStringList{"(all)", "اليوم"}));
    QCOMPARE(m_documents.analytics[1].totalSales, 10.0);
  }

  // One report at a time: a second export asked while the first is laid out hands nothing over; the screen's
  // progress shows from the first until it is done, and then a new export runs.
  void oneReportAtATime() {
    QSignalSpy exporting(&analytics(), &AnalyticsController::isExportingChanged);
    LayingOut layingOut;
    m_documents.layingOut = &layingOut;
    QCoro::Task<> first = analytics().exportAnalyticsReport();
    QVERIFY(analytics().isExporting());
    awaitTask(analytics().exportAnalyticsReport());
    QCOMPARE(m_documents.labels.size(), 1);
    m_documents.layingOut = nullptr;
    emit layingOut.done();
    awaitTask(std::move(first));
    QVERIFY(!analytics().isExporting());
    QCOMPARE(exporting.count(), 2);
    awaitTask(analytics().exportAnalyticsReport());
    QCOMPARE(m_documents.labels.size(), 2);
  }
};

QTEST_MAIN(AnalyticsControllerTest)
#include "tst_analytics_controller.moc"
