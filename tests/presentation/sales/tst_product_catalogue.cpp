/*
 * Checks a product catalogue's filtering, ordering, barcode lookup and category list against five
 * fixed products. The catalogue is loaded afresh before each test and each data row, so no case
 * depends on an earlier one. The filter answers with positions in the loaded list, which are
 * turned into ids and compared in order with the expected ones.
 */
#include <QtTest>

#include "presentation/sales/catalogue/product_catalogue.h"

namespace {

ProductModel product(const QString& id, const QString& name, double price, double stock, const QString& category,
                     const QString& barcode = {}) {
  ProductModel result;
  result.id = id;
  result.name = name;
  result.price = price;
  result.stock = stock;
  result.category = category;
  // A null barcode, the default, leaves the product's own unset; an empty but non-null string
  // would still be assigned.
  if (!barcode.isNull()) result.barcode = barcode;
  return result;
}

// Positions index the catalogue's loaded products, so they hold only until the next load; a
// product without an id shows as an empty string.
QStringList ids(const ProductCatalogue& catalogue, const QList<int>& positions) {
  QStringList result;
  for (const int at : positions) result << catalogue.products().at(at).id.value_or(QString());
  return result;
}

}  // namespace

// What the point of sale's grid shows after a keystroke, and the product a scan finds.
class ProductCatalogueTest : public QObject {
  Q_OBJECT

  ProductCatalogue m_catalogue;

 private slots:
  void init() {
    // In name order, as the repository gives them; two products share a name.
    m_catalogue.load({product("a", "Apple", 3, 5, "fruit", " 111 "), product("b1", "Bread", 1, 0, "bakery", "222"),
                      product("b2", "Bread", 2, 9, "bakery"), product("c", "Cheese", 9, 2, "dairy", "333"),
                      product("d", "Dates", 2, 7, "fruit", "111")});
  }

  void ordersAndFilters_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<bool>("showOutOfStock");
    QTest::addColumn<QStringList>("expected");
    const QString all = ProductCatalogue::kAllCategories;
    QTest::newRow("name ascending") << "" << all << "name_asc" << true << QStringList{"a", "b1", "b2", "c", "d"};
    QTest::newRow("name descending keeps equal names in order")
        << "" << all << "name_desc" << true << QStringList{"d", "c", "b1", "b2", "a"};
    // The tie at price 2 keeps the loaded order, b2 before d.
    QTest::newRow("price ascending") << "" << all << "price_asc" << true << QStringList{"b1", "b2", "d", "a", "c"};
    // Descending isn't the ascending list reversed: b2 still precedes d at price 2.
    QTest::newRow("price descending") << "" << all << "price_desc" << true << QStringList{"c", "a", "b2", "d", "b1"};
    QTest::newRow("stock descending") << "" << all << "stock_desc" << true << QStringList{"b2", "d", "a", "c", "b1"};
    QTest::newRow("stock ascending") << "" << all << "stock_asc" << true << QStringList{"b1", "c", "a", "d", "b2"};
    QTest::newRow("an unknown order keeps the repository's")
        << "" << all << "newest" << true << QStringList{"a", "b1", "b2", "c", "d"};
    // Only b1, with stock 0, drops out.
    QTest::newRow("out of stock hidden") << "" << all << "name_asc" << false << QStringList{"a", "b2", "c", "d"};
    QTest::newRow("name in any case") << "BREAD" << all << "name_asc" << true << QStringList{"b1", "b2"};
    QTest::newRow("part of a barcode") << "33" << all << "name_asc" << true << QStringList{"c"};
    QTest::newRow("a category") << ""
                                << "fruit"
                                << "price_desc" << true << QStringList{"a", "d"};
    // The leading space counts as part of the search, so Apple doesn't match although case is
    // ignored.
    QTest::newRow("the search is not trimmed") << " apple" << all << "name_asc" << true << QStringList{};
  }

  void ordersAndFilters() {
    QFETCH(QString, search);
    QFETCH(QString, category);
    QFETCH(QString, sort);
    QFETCH(bool, showOutOfStock);
    QFETCH(QStringList, expected);
    QCOMPARE(ids(m_catalogue, m_catalogue.filter(search, category, sort, showOutOfStock)), expected);
  }

  void barcodeFindsTheFirstProductOfTheTrimmedCode() {
    // Both sides are trimmed: "111 " matches a's " 111 " as well as d's "111", and a wins because
    // it was loaded first.
    QCOMPARE(m_catalogue.byBarcode("111 ")->id, QStringLiteral("a"));
    QVERIFY(!m_catalogue.byBarcode("999"));
    // Categories follow their first appearance in the loaded list, each once, after the entry for
    // all.
    QCOMPARE(m_catalogue.categories(), (QStringList{ProductCatalogue::kAllCategories, "fruit", "bakery", "dairy"}));
  }
};

QTEST_GUILESS_MAIN(ProductCatalogueTest)
#include "tst_product_catalogue.moc"
