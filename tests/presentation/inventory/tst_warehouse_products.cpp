#include <QtTest>
#include <cmath>

#include "presentation/inventory/warehouses/warehouse_products.h"

namespace {

ProductModel product(const QString& id, const QString& name, double stock, const QString& category = {},
                     const QString& barcode = {}) {
  ProductModel made;
  made.id = id;
  made.name = name;
  made.stock = stock;
  made.category = category;
  if (!barcode.isEmpty()) made.barcode = barcode;
  return made;
}

QStringList namesOf(const QList<WarehouseProductEntry>& entries) {
  QStringList names;
  for (const WarehouseProductEntry& entry : entries) names << entry.product.name;
  return names;
}

}  // namespace

// The warehouse products sheet's merge, order and search: rows first, the default warehouse's share for a product
// without a row, nothing at or below 0, names in character-code order, and the search's letter-case rules.
class WarehouseProductsTest : public QObject {
  Q_OBJECT

  const QList<ProductModel> m_products{product("tea", "شاي", 10, "Drinks", "ABC-1"), product("rice", "Rice", 5, "حبوب"),
                                       product("salt", "7 Salt", 4, "Spices"), product("oil", "زيت", 3),
                                       product("gone", "Gone", 0)};
  // The branch holds 4 of the tea and has a row of 0 for the rice; the main warehouse a row of 2.5 for the salt.
  const StockPlacement::Stocks m_rows{
      {"tea", {{"branch", 4}}}, {"rice", {{"branch", 0}}}, {"salt", {{"main", 2.5}}}, {"oil", {{"main", 0}}}};

 private slots:
  void merge_data() {
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<double>>("stocks");
    // Digits before Latin letters before Arabic ones; the default warehouse holds what the rows elsewhere leave.
    QTest::newRow("default: rows and shares")
        << "main" << true << QStringList{"7 Salt", "Rice", "شاي"} << QList<double>{2.5, 5, 6};
    QTest::newRow("another: its rows above 0 only") << "branch" << false << QStringList{"شاي"} << QList<double>{4};
  }
  void merge() {
    QFETCH(QString, warehouse);
    QFETCH(bool, isDefault);
    QFETCH(QStringList, names);
    QFETCH(QList<double>, stocks);
    const QList<WarehouseProductEntry> entries = WarehouseProducts::merge(m_products, m_rows, warehouse, isDefault);
    QCOMPARE(namesOf(entries), names);
    QList<double> held;
    for (const WarehouseProductEntry& entry : entries) held << entry.stock;
    QCOMPARE(held, stocks);
  }

  // After each new list of stock rows the placement holds what one worked out from that list alone holds: rows
  // written in place (their texts shared with the rows before or equal to them), -0 written over 0, a row added, a
  // warehouse's row of a product given twice (the last one counts) and then written in place, rows reordered.
  void placementFollowsEveryListOfRows() {
    const QString main = QStringLiteral("main");
    const QString branch = QStringLiteral("branch");
    const QString tea = QStringLiteral("tea");
    const QString rice = QStringLiteral("rice");
    const auto row = [](const QString& warehouse, const QString& product, double stock) {
      return WarehouseStockModel{.warehouseId = warehouse, .productId = product, .stock = stock};
    };
    const QList<QList<WarehouseStockModel>> lists{
        {row(main, tea, 5), row(branch, tea, 3), row(main, rice, 4)},
        {row(main, tea, 5), row(branch, tea, 2), row(main, rice, 4)},
        {row(QStringLiteral("main"), QStringLiteral("tea"), 1), row(branch, tea, 2), row(main, rice, 0)},
        {row(main, tea, 1), row(branch, tea, 2), row(main, rice, -0.0)},
        {row(main, tea, 1), row(branch, tea, 2), row(main, rice, 4), row(branch, rice, 1)},
        {row(main, tea, 1), row(branch, tea, 2), row(main, rice, 4), row(main, tea, 9)},
        {row(main, tea, 7), row(branch, tea, 2), row(main, rice, 4), row(main, tea, 9)},
        {row(main, tea, 7), row(branch, tea, 2), row(main, rice, 4), row(main, tea, 6)},
        {row(main, rice, 4), row(branch, tea, 2), row(main, tea, 7), row(main, tea, 6)},
    };
    // A warehouse's figure of a product, as a text that tells -0 from 0; "none" without a row.
    const auto figureIn = [](const ProductStockRows& rows, const QString& warehouse) {
      const double* figure = rows.find(warehouse);
      return figure ? QStringLiteral("%1%2").arg(std::signbit(*figure) ? "-" : "").arg(std::abs(*figure))
                    : QStringLiteral("none");
    };
    StockPlacement placement;
    for (const QList<WarehouseStockModel>& rows : lists) {
      placement.setRows(rows);
      StockPlacement fresh;
      fresh.setRows(rows);
      QCOMPARE(placement.stocks().size(), fresh.stocks().size());
      for (const QString& product : {tea, rice})
        for (const QString& warehouse : {main, branch})
          QCOMPARE(figureIn(ProductStockRows::of(placement.stocks(), product), warehouse),
                   figureIn(ProductStockRows::of(fresh.stocks(), product), warehouse));
    }
  }

  void piecesAreSummedNotTruncated() {
    const QList<WarehouseProductEntry> entries{{product("a", "a", 9), 2.5}, {product("b", "b", 9), 1.25}};
    QCOMPARE(WarehouseProducts::totalPieces(entries), 3.75);
  }

  void search_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("blanks show everything") << "   " << QStringList{"7 Salt", "Rice", "شاي"};
    QTest::newRow("capitals find a name") << "RICE" << QStringList{"Rice"};
    QTest::newRow("capitals find a category") << "SPICES" << QStringList{"7 Salt"};
    QTest::newRow("a barcode is compared as stored") << "ABC" << QStringList{};
    QTest::newRow("an Arabic category") << "حبوب" << QStringList{"Rice"};
  }
  void search() {
    QFETCH(QString, query);
    QFETCH(QStringList, names);
    const QList<WarehouseProductEntry> all = WarehouseProducts::merge(m_products, m_rows, "main", true);
    QCOMPARE(namesOf(WarehouseProducts::filter(all, query)), names);
  }
};

QTEST_MAIN(WarehouseProductsTest)
#include "tst_warehouse_products.moc"
