/*
 * Checks two static rules on plain values, without a repository. A warehouse with no row for a
 * product holds what the other rows leave of the product's stock if it is the default, and nothing
 * otherwise. The default is the first flagged warehouse, or the first in the list when none is
 * flagged.
 */
#include <QtTest>

#include "services/rules/warehouse_stock_rule.h"

using Flags = QList<std::pair<QString, bool>>;

// The one share of a warehouse that has no row for a product, and which warehouse is the default.
class WarehouseStockRuleTest : public QObject {
  Q_OBJECT

 private slots:
  void aWarehouseWithoutARowHoldsItsShare_data() {
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<double>("productStock");
    QTest::addColumn<double>("otherRows");
    QTest::addColumn<double>("share");
    QTest::newRow("default, no other rows") << true << 10.0 << 0.0 << 10.0;
    QTest::newRow("default, beside other rows") << true << 10.0 << 4.0 << 6.0;
    // 3 - 5 would be -2; the share stops at 0.
    QTest::newRow("default, others hold more than the total") << true << 3.0 << 5.0 << 0.0;
    QTest::newRow("default, negative total") << true << -2.0 << 0.0 << 0.0;
    QTest::newRow("another warehouse") << false << 10.0 << 0.0 << 0.0;
    QTest::newRow("another warehouse beside rows") << false << 10.0 << 4.0 << 0.0;
  }

  void aWarehouseWithoutARowHoldsItsShare() {
    QFETCH(bool, isDefault);
    QFETCH(double, productStock);
    QFETCH(double, otherRows);
    QFETCH(double, share);
    QCOMPARE(WarehouseStockRule::shareWithoutRow(isDefault, productStock, otherRows), share);
  }

  void theDefaultIsTheFlaggedOneElseTheFirst_data() {
    QTest::addColumn<Flags>("warehouses");
    QTest::addColumn<QString>("expected");
    QTest::newRow("flagged") << Flags{{"a", false}, {"b", true}} << "b";
    QTest::newRow("none flagged") << Flags{{"a", false}, {"b", false}} << "a";
    // List order decides between several flags.
    QTest::newRow("two flagged") << Flags{{"a", true}, {"b", true}} << "a";
    QTest::newRow("no warehouses") << Flags{} << "";
  }

  void theDefaultIsTheFlaggedOneElseTheFirst() {
    // The Flags alias is needed here: the comma inside the pair type would split the macro's
    // arguments.
    QFETCH(Flags, warehouses);
    QFETCH(QString, expected);
    // value_or lets the empty expected string stand for no default at all.
    QCOMPARE(WarehouseStockRule::defaultWarehouseId(warehouses).value_or(QString()), expected);
  }
};

QTEST_APPLESS_MAIN(WarehouseStockRuleTest)
#include "tst_warehouse_stock_rule.moc"
