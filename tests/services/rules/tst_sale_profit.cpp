#include <QtTest>

#include "services/rules/sale_profit.h"

namespace {
SaleItemModel line(const QString& name, double quantity, double price, double cost, double returned = 0) {
  SaleItemModel item;
  item.productName = name;
  item.quantity = quantity;
  item.price = price;
  item.costPrice = cost;
  item.returnedQuantity = returned;
  return item;
}
}  // namespace

// What a sale earned: the remaining part of each line at its price and cost, the invoice discount shared over the
// lines by their revenue, and the margin over what was really taken in.
class SaleProfitTest : public QObject {
  Q_OBJECT

 private slots:
  void figures_data() {
    QTest::addColumn<QList<SaleItemModel>>("lines");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("revenue");
    QTest::addColumn<double>("cost");
    QTest::addColumn<double>("profit");
    QTest::addColumn<double>("margin");
    QTest::addColumn<int>("counted");
    QTest::newRow("3 pieces at 10, cost 6") << QList{line("شاي", 3, 10, 6)} << 0.0 << 30.0 << 18.0 << 12.0 << 40.0 << 1;
    QTest::newRow("the same with 5 off the invoice")
        << QList{line("شاي", 3, 10, 6)} << 5.0 << 30.0 << 18.0 << 7.0 << 28.0 << 1;
    QTest::newRow("2 cartons, 1 returned: the remaining carton")
        << QList{line("كرتونة شاي", 2, 120, 90, 1)} << 0.0 << 120.0 << 90.0 << 30.0 << 25.0 << 1;
    QTest::newRow("every line returned in full")
        << QList{line("شاي", 2, 10, 6, 2), line("سكر", 1, 20, 15, 1)} << 3.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0;
    QTest::newRow("a line without cost is all profit")
        << QList{line("كيس", 4, 2.5, 0)} << 0.0 << 10.0 << 0.0 << 10.0 << 100.0 << 1;
    QTest::newRow("sold below cost") << QList{line("زيت", 2, 40, 55)} << 0.0 << 80.0 << 110.0 << -30.0 << -37.5 << 1;
  }
  void figures() {
    QFETCH(QList<SaleItemModel>, lines);
    QFETCH(double, discount);
    const ProfitSheet sale = ProfitSheet::of(lines, discount);
    QTEST(sale.revenue, "revenue");
    QTEST(sale.cost, "cost");
    QTEST(sale.profit, "profit");
    QTEST(sale.margin, "margin");
    QTEST(int(sale.lines.size()), "counted");
    QCOMPARE(sale.isLoss(), sale.profit < 0);
  }

  // The discount falls on each line by its share of the revenue, and the lines add up to the sale.
  void theDiscountIsSharedProRata() {
    const ProfitSheet sale = ProfitSheet::of({line("أ", 1, 75, 50), line("ب", 1, 25, 0)}, 10);
    QCOMPARE(sale.lines[0].discount, 7.5);
    QCOMPARE(sale.lines[1].discount, 2.5);
    QCOMPARE(sale.lines[0].profit, 17.5);
    QCOMPARE(sale.lines[1].profit, 22.5);
    QCOMPARE(sale.profit, 40.0);
    QVERIFY(sale.someLineWithoutCost());
    // A discount larger than what remains of the sale never turns into extra loss.
    QCOMPARE(ProfitSheet::of({line("أ", 1, 8, 5)}, 20).profit, -5.0);
  }
};

QTEST_GUILESS_MAIN(SaleProfitTest)
#include "tst_sale_profit.moc"
