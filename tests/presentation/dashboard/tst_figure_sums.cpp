#include <QJsonArray>
#include <QtTest>

#include "core/utils/money.h"
#include "presentation/dashboard/analytics/analytics_figures.h"
#include "presentation/dashboard/analytics/supplier_sales_analysis.h"
#include "presentation/dashboard/home/dashboard_figures.h"
#include "repository_fixture.h"
#include "services/repository/figure_reads.h"
#include "store_generator.h"

Q_DECLARE_METATYPE(Period)

namespace {

QJsonObject saleDocument(const QString& id, const QString& date, double total, double discount) {
  return {{"id", id},
          {"date", date},
          {"total", total},
          {"discount", discount},
          {"amount_paid", 20},
          {"payment_type", "partial"},
          {"is_return", false},
          {"is_quotation", false},
          {"is_deleted", false},
          {"items_count", 2}};
}

QJsonObject lineDocument(const QString& id, const QString& saleId, double price, double cost, double quantity,
                         double returned) {
  return {{"id", id},
          {"sale_id", saleId},
          {"product_name", "بضاعة " + id},
          {"price", price},
          {"cost_price", cost},
          {"quantity", quantity},
          {"returned_quantity", returned},
          {"is_sub_unit", true},
          {"conversion_factor", 6},
          {"is_deleted", false}};
}

// Each supplier's sales, profit and quantity, rounded, by the supplier's name.
QMap<QString, QList<double>> totalsBySupplier(const QList<SupplierSalesReportGroup>& groups) {
  QMap<QString, QList<double>> totals;
  for (const SupplierSalesReportGroup& group : groups)
    totals.insert(group.supplierName, {Money::round(group.totalSales()), Money::round(group.totalProfit()),
                                       Money::round(group.totalQuantity())});
  return totals;
}

// Whether each group's products come by profit, the larger first, and those of equal profit in the order the products
// sold first name them.
bool inProfitOrder(const QList<SupplierSalesReportGroup>& groups, const QList<SaleProfit::SoldProduct>& sold) {
  QHash<QString, qsizetype> firstNamed;
  for (qsizetype i = sold.size() - 1; i >= 0; --i) firstNamed.insert(sold.at(i).name.trimmed(), i);
  for (const SupplierSalesReportGroup& group : groups) {
    for (qsizetype i = 1; i < group.items.size(); ++i) {
      const SupplierProductSaleItem& before = group.items.at(i - 1);
      const SupplierProductSaleItem& after = group.items.at(i);
      if (before.profit < after.profit) return false;
      if (before.profit == after.profit &&
          firstNamed.value(before.name.trimmed(), -1) >= firstNamed.value(after.name.trimmed(), -1))
        return false;
    }
  }
  return true;
}

// Each product's four sold figures, rounded, by the five texts its lines name it by.
QMap<QStringList, QList<double>> byTexts(const QList<SaleProfit::SoldProduct>& sold) {
  QMap<QStringList, QList<double>> figures;
  for (const SaleProfit::SoldProduct& product : sold)
    figures.insert({product.productId, product.barcode, product.name, product.category, product.unit},
                   {Money::round(product.quantity), Money::round(product.sales), Money::round(product.cost),
                    Money::round(product.quantityWithoutCost)});
  return figures;
}

void compareRanked(const RankedAmounts& fromStore, const RankedAmounts& fromRecords) {
  QCOMPARE(fromStore.size(), fromRecords.size());
  for (qsizetype i = 0; i < fromStore.size(); ++i) {
    QCOMPARE(fromStore.at(i).name, fromRecords.at(i).name);
    QCOMPARE(Money::round(fromStore.at(i).value), Money::round(fromRecords.at(i).value));
  }
}

}  // namespace

// The sums the store works out over its figure columns give the figures that the same rules give over the typed
// records, period by period, on a generated shop and a few hand-made sales: stamped in UTC near local midnight,
// partly and fully returned, in cartons, on the day the clocks go forward in Cairo (2024-04-26, 00:00 becomes 01:00).
class FigureSumsTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  QList<SaleModel> m_sales;
  SaleLines m_lines;
  SupplierSalesAnalysis::Sources m_suppliers;

 private slots:
  void initTestCase() {
    setUpRepository();
    resetRepository();
    StoreSize size = StoreSize::small();
    size.sales = 400;
    size.months = 4;  // into May 2024, over the change of the clocks in Cairo and Berlin
    generateStore(*db, size);
    seed("sales", {saleDocument("utc-before", "2024-04-25T21:30:00.000Z", 100, 10),
                   saleDocument("utc-after", "2024-04-25T22:30:00+00:00", 80, 0),
                   [] {
                     QJsonObject sale = saleDocument("back-on-dst-day", "2024-03-02T10:00:00.000", 0, 0);
                     sale.insert("returned_at", "2024-04-26T01:15:00.000");
                     sale.insert("payment_type", "cash");
                     return sale;
                   }(),
                   saleDocument("without-lines", "2024-04-20T09:00:00.000", 30, 5),
                   [] {
                     QJsonObject sale = saleDocument("deleted", "2024-04-26T12:00:00.000", 500, 0);
                     sale.insert("is_deleted", true);
                     return sale;
                   }()});
    seed("sale_items",
         {lineDocument("u1", "utc-before", 60, 40, 1, 0), lineDocument("u2", "utc-before", 25, 10, 2, 1),
          lineDocument("u3", "utc-after", 40, 30, 2, 0), lineDocument("r1", "back-on-dst-day", 50, 20, 3, 3),
          lineDocument("d1", "deleted", 500, 1, 1, 0)});
    // Returned twice, in UTC the evening before the clocks change and on the day they do.
    QJsonObject returnedTwice = saleDocument("returned-twice", "2024-03-05T10:00:00.000", 40, 5);
    returnedTwice.insert("returned_at", "2024-04-26T01:15:00.000");
    returnedTwice.insert(
        "returns",
        QJsonArray{QJsonObject{{"at", "2024-04-25T21:30:00.000Z"}, {"value", 47.5}, {"profit", 27.5}, {"paid", 5}},
                   QJsonObject{{"at", "2024-04-26T01:15:00.000"}, {"value", 2.5}, {"profit", 1.5}, {"paid", 0}}});
    seed("sales", {returnedTwice});
    seed("sale_items", {lineDocument("t1", "returned-twice", 25, 10, 4, 2)});
    // A day of one sale of many products, each met twice in a row and again far on, more than the tally's first
    // table holds: the store counts a line's product among hundreds met before it. The sale's id begins with the
    // same eight characters as another's. Products of seven prices: many earn the same profit.
    seed("sales", {saleDocument("back-on-a-busy-day", "2023-01-10T10:00:00.000", 0, 0)});
    QList<QJsonObject> manyLines;
    for (int i = 0; i < 2400; ++i) {
      const int product = i / 2 % 600;
      QJsonObject line = lineDocument(QStringLiteral("m%1").arg(i), "back-on-a-busy-day", 100 + product % 7, 40, 1, 0);
      line.insert("product_name", QStringLiteral("صنف من أصناف اليوم الطويلة الاسم رقم %1").arg(product));
      manyLines << line;
    }
    seed("sale_items", manyLines);

    m_sales = awaitTask(repo->getSales(std::nullopt, std::nullopt, false));
    QStringList ids;
    for (const SaleModel& sale : m_sales) ids << *sale.id;
    m_lines = awaitTask(repo->getMultiSaleItems(ids));
    QVERIFY(m_sales.size() > 400);
    m_suppliers.products = awaitTask(repo->getProducts());
    m_suppliers.persons = awaitTask(repo->getPersons());
    m_suppliers.purchases = awaitTask(repo->getPurchases());
    m_suppliers.purchaseLines =
        awaitTask(repo->getMultiPurchaseItems(SupplierSalesAnalysis::attributingPurchases(m_suppliers.purchases)));
  }

  void theStoreSumsGiveTheRecordsFigures_data() {
    QTest::addColumn<Period>("period");
    QTest::addColumn<qsizetype>("walkLinesFrom");
    const qsizetype searched = FigureReads::kWalkLinesFrom;  // more sales than the store holds
    QTest::newRow("all") << Periods::all() << searched;
    QTest::newRow("all, every line walked") << Periods::all() << qsizetype(0);
    QTest::newRow("2024") << Periods::year(2024) << searched;
    QTest::newRow("2024, every line walked") << Periods::year(2024) << qsizetype(0);
    QTest::newRow("January") << Periods::month(2024, 1) << searched;
    QTest::newRow("the evening before the clocks change") << Periods::day(QDate(2024, 4, 25)) << searched;
    QTest::newRow("the day the clocks change") << Periods::day(QDate(2024, 4, 26)) << searched;
    QTest::newRow("Berlin's change of the clocks") << Periods::days(QDate(2024, 3, 30), QDate(2024, 4, 1)) << searched;
    QTest::newRow("a week without an end") << Periods::weekFrom(QDate(2024, 4, 24)) << searched;
    QTest::newRow("a day without trade") << Periods::day(QDate(2023, 6, 1)) << searched;
    QTest::newRow("a day of many products") << Periods::day(QDate(2023, 1, 10)) << searched;
  }

  void theStoreSumsGiveTheRecordsFigures() {
    QFETCH(Period, period);
    QFETCH(qsizetype, walkLinesFrom);
    AnalyticsFigures fromRecords;
    fromRecords.countSales(m_sales, m_lines, period);
    FigureReads store(*db, walkLinesFrom);
    const QList<SaleProfit::SoldProduct> sold = awaitTask(store.getSoldProducts(period));
    // Read apart or both in one read, as the analytics read them.
    const FigureReads::PeriodSales trade = awaitTask(store.getPeriodSales(period));
    const QList<FigureReads::PeriodSales> reads{{awaitTask(store.getSaleSums(period)), sold}, trade};
    for (const FigureReads::PeriodSales& read : reads) {
      AnalyticsFigures fromStore;
      fromStore.countSales(read.sales, read.sold, period);

      QCOMPARE(fromStore.salesCount, fromRecords.salesCount);
      QCOMPARE(Money::round(fromStore.totalSales), Money::round(fromRecords.totalSales));
      QCOMPARE(Money::round(fromStore.cashSales), Money::round(fromRecords.cashSales));
      QCOMPARE(Money::round(fromStore.creditSales), Money::round(fromRecords.creditSales));
      QCOMPARE(Money::round(fromStore.salesProfit), Money::round(fromRecords.salesProfit));
      compareRanked(fromStore.topSellingProducts, fromRecords.topSellingProducts);
      compareRanked(fromStore.topProfitableProducts, fromRecords.topProfitableProducts);
    }

    SupplierSalesAnalysis::Sources suppliers = m_suppliers;
    suppliers.sold = SaleProfit::soldProducts(m_sales, m_lines, period);
    for (const FigureReads::PeriodSales& read : reads) QCOMPARE(byTexts(read.sold), byTexts(suppliers.sold));
    const auto suppliersFromRecords = totalsBySupplier(SupplierSalesAnalysis::build(suppliers).value());
    suppliers.sold = sold;
    const QList<SupplierSalesReportGroup> fromStore = SupplierSalesAnalysis::build(suppliers).value();
    QCOMPARE(totalsBySupplier(fromStore), suppliersFromRecords);
    QVERIFY(inProfitOrder(fromStore, sold));
  }

  void theOverviewFromTheStoreSumsIsTheRecordsOverview() {
    const QList<ProductModel> products = awaitTask(repo->getProducts());
    const QList<PersonModel> persons = awaitTask(repo->getPersons());
    const DashboardOverview fromRecords =
        DashboardOverview::of(SaleProfit::kept(SaleProfit::pair(m_sales, m_lines)), products, persons);
    const DashboardOverview fromStore = DashboardOverview::of(
        SaleProfit::kept(awaitTask(FigureReads(*db).getSaleSums(std::nullopt))), products, persons);
    QVERIFY(fromRecords.totalSales > 0);
    QCOMPARE(Money::round(fromStore.totalSales), Money::round(fromRecords.totalSales));
    QCOMPARE(Money::round(fromStore.salesProfit), Money::round(fromRecords.salesProfit));

    // The store adds the kept figures up itself, over sales without lines and sales returned line by line too.
    const SaleProfit::Kept kept = awaitTask(FigureReads(*db).getKept());
    QCOMPARE(Money::round(kept.value), Money::round(fromRecords.totalSales));
    QCOMPARE(Money::round(kept.profit), Money::round(fromRecords.salesProfit));
  }
};

QTEST_GUILESS_MAIN(FigureSumsTest)
#include "tst_figure_sums.moc"
