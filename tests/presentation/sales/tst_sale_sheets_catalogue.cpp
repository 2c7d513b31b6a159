#include <QtTest>
#include <memory>

#include "model_rows.h"
#include "presentation/sales/history/profit_sheet_state.h"
#include "presentation/sales/history/sale_details_state.h"
#include "presentation/sales/pos/sales_controller.h"
#include "repository_fixture.h"

namespace {

constexpr int kCatalogueSize = 100000;

QString catalogueId(int i) {
  return QStringLiteral("p%1").arg(i, 6, 10, QLatin1Char('0'));
}

// The catalogue as a pull leaves it: plain products, then two with their own base unit and carton factor, the last
// of them at the very end of the catalogue.
QList<QJsonObject> largeCatalogue() {
  QList<QJsonObject> products;
  products.reserve(kCatalogueSize);
  for (int i = 0; i < kCatalogueSize - 2; ++i)
    products << QJsonObject{{"id", catalogueId(i)}, {"name", QStringLiteral("صنف %1").arg(i)}, {"price", 5}};
  products << QJsonObject{{"id", "p-tea"}, {"name", "Tea Box"}, {"unit", "علبة"}, {"conversion_factor", 24}};
  products << QJsonObject{{"id", catalogueId(kCatalogueSize - 1)},
                          {"name", "أرز"},
                          {"unit", "كيس"},
                          {"conversion_factor", 12}};
  return products;
}

}  // namespace

// The sale details sheet and the profit sheet find each line's product in the point of sale's catalogue of 100,000
// products, by id or by name, and show the line in the product's units; a line whose product is gone keeps its own.
class SaleSheetsCatalogueTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  std::unique_ptr<SalesController> m_pos;
  int m_sales = 0;

  // A sale of one line, put straight into the store.
  SaleModel storedSale(QJsonObject line) {
    const QString saleId = QStringLiteral("s-%1").arg(++m_sales);
    const QJsonObject sale{{"id", saleId}, {"date", "2026-03-01T10:00:00.000Z"}, {"total", 100}, {"items_count", 1}};
    line.insert("id", saleId + "-line");
    line.insert("sale_id", saleId);
    seed("sales", {sale});
    seed("sale_items", {line});
    return SaleModel::fromMap(sale);
  }

 private slots:
  void initTestCase() {
    setUpRepository();
    resetRepository();
    seed("products", largeCatalogue());
    m_pos = std::make_unique<SalesController>(SalesServices{.repository = *repo});
    awaitTask(m_pos->catalogue()->loadProducts());
    QCOMPARE(m_pos->catalogue()->products().size(), kCatalogueSize);
  }

  void linesInTheirProductsUnits_data() {
    QTest::addColumn<QJsonObject>("line");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("returnedTag");
    QTest::addColumn<QString>("profitDetail");

    // 2 cartons of 24, half a carton returned: 36 boxes remain at 2 each; the cost follows the box.
    const QJsonObject tea{{"product_name", "Tea Box"}, {"is_sub_unit", true}, {"unit", "كرتونة"}, {"quantity", 2},
                          {"returned_quantity", 0.5},  {"price", 48},        {"cost_price", 24}};
    QJsonObject teaById = tea;
    teaById.insert("product_id", "p-tea");
    QTest::newRow("by id") << teaById << "الأصل: 2 كرتونة | المتبقي: 36 علبة"
                           << "مرتجع: 12 علبة"
                           << "36 علبة × سعر: 2 | تكلفة: 1";
    QJsonObject teaByName = tea;
    teaByName.insert("product_name", "  tea BOX ");
    QTest::newRow("by name, blanks and case aside") << teaByName << "الأصل: 2 كرتونة | المتبقي: 36 علبة"
                                                    << "مرتجع: 12 علبة"
                                                    << "36 علبة × سعر: 2 | تكلفة: 1";
    // The catalogue's last product: whole cartons of 12 remain, in the line's unit.
    QTest::newRow("last of the catalogue") << QJsonObject{{"product_id", catalogueId(kCatalogueSize - 1)},
                                                          {"product_name", "أرز"},
                                                          {"is_sub_unit", true},
                                                          {"unit", "كرتونة"},
                                                          {"quantity", 3},
                                                          {"returned_quantity", 1},
                                                          {"price", 120},
                                                          {"cost_price", 60}}
                                           << "الأصل: 3 كرتونة | المتبقي: 2 كرتونة"
                                           << "مرتجع: 1 كرتونة"
                                           << "2 كرتونة × سعر: 120 | تكلفة: 60";
    // A product no longer in the catalogue: the line's own unit and factor (none), and the look-up finds nothing.
    QJsonObject gone = tea;
    gone.insert("product_id", "gone");
    gone.insert("product_name", "Gone");
    QTest::newRow("product gone") << gone << "الأصل: 2 كرتونة | المتبقي: 1.5 كرتونة"
                                  << "مرتجع: 0.5 كرتونة"
                                  << "1.5 كرتونة × سعر: 48 | تكلفة: 24";
  }

  void linesInTheirProductsUnits() {
    QFETCH(QJsonObject, line);
    QFETCH(QString, subtitle);
    QFETCH(QString, returnedTag);
    QFETCH(QString, profitDetail);
    const SaleModel sale = storedSale(line);

    SaleDetailsState details(sale, QString(), m_pos.get(), nullptr, nullptr);
    QTRY_VERIFY(!details.loading());
    QCOMPARE(rowsOf(details.lines()).size(), 1);
    const QVariantMap row = rowsOf(details.lines()).first();
    QCOMPARE(row.value("subtitle").toString(), subtitle);
    QCOMPARE(row.value("returnedTag").toString(), returnedTag);

    ProfitSheetState profit(sale, m_pos.get(), nullptr);
    QTRY_VERIFY(!profit.loading());
    QCOMPARE(rowsOf(profit.lines()).size(), 1);
    QCOMPARE(rowsOf(profit.lines()).first().value("detail").toString(), profitDetail);
  }
};

QTEST_GUILESS_MAIN(SaleSheetsCatalogueTest)
#include "tst_sale_sheets_catalogue.moc"
