/*
 * Checks the texts an invoice line shows for quantity, unit, price, total and returned part, and
 * the product look-up that supplies a missing factor or unit. Carton lines stay in cartons while a
 * whole number remains and otherwise turn into pieces, with the price divided by the factor. The
 * later tests use ProductLookup alone: it answers from its cache, asks the function it was given
 * on a miss, and forgets everything on clear().
 */
#include <QTest>

#include "services/rules/product_index.h"
#include "services/rules/product_lookup.h"
#include "services/rules/unit_formatter.h"

namespace {
// The unit names expected when neither the line nor a product gives another.
const QString kPiece = QStringLiteral("قطعة");
const QString kCarton = QStringLiteral("كرتونة");
}  // namespace

class UnitFormatterTest : public QObject {
  Q_OBJECT

 private slots:
  // Every row is sold at 120 a carton with 12 pieces in it, so a piece costs 10.
  void cartonLines_data() {
    QTest::addColumn<std::optional<QString>>("label");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("returned");
    QTest::addColumn<QStringList>("expected");  // qty, unit, price, total, returned
    const std::optional<QString> noLabel;
    // 2 - 0.5 leaves 1.5 cartons, not a whole number, so the line reads 1.5 * 12 = 18 pieces at
    // 10, 180 in all.
    QTest::newRow("part returned: shown in pieces")
        << noLabel << 2.0 << 0.5 << QStringList{"18", kPiece, "10", "180", "6 " + kPiece};
    QTest::newRow("nothing returned: whole cartons")
        << noLabel << 2.0 << 0.0 << QStringList{"2", kCarton, "120", "240", ""};
    QTest::newRow("own carton label") << std::optional<QString>("صندوق") << 2.0 << 0.0
                                      << QStringList{"2", QStringLiteral("صندوق"), "120", "240", ""};
    // 3 - 1.25 = 1.75 cartons, or 21 pieces. The returned 1.25 is split into 1 carton and 0.25 *
    // 12 = 3 pieces.
    QTest::newRow("cartons and pieces returned")
        << noLabel << 3.0 << 1.25 << QStringList{"21", kPiece, "10", "210", "1 " + kCarton + " و 3 " + kPiece};
    QTest::newRow("whole carton returned")
        << noLabel << 3.0 << 1.0 << QStringList{"2", kCarton, "120", "240", "1 " + kCarton};
    // The remainder stops at 0 instead of going to -1, while the returned text still gives the
    // full 2.
    QTest::newRow("more returned than sold")
        << noLabel << 1.0 << 2.0 << QStringList{"0", kCarton, "120", "0", "2 " + kCarton};
  }

  void cartonLines() {
    QFETCH(std::optional<QString>, label);
    QFETCH(double, quantity);
    QFETCH(double, returned);
    QFETCH(QStringList, expected);
    // The returned quantity comes before the sold one in the argument list; both are doubles, so
    // swapping them would compile.
    const FormattedItemQty line =
        UnitFormatter().formatEffectiveQuantity(true, std::nullopt, "غير معروف", label, returned, quantity, 120, 12);
    QCOMPARE((QStringList{line.qty, line.unit, line.price, line.total, line.returned}), expected);
  }

  void pieceLines() {
    const UnitFormatter formatter;
    // 2.75 - 0.5 = 2.25, and 2.25 * 1000.5 = 2251.125, shown with two decimals as 2,251.13.
    const FormattedItemQty line =
        formatter.formatEffectiveQuantity(false, "p-1", "x", std::optional<QString>("كجم"), 0.5, 2.75, 1000.5);
    QCOMPARE(line.qty, u"2.25");
    QCOMPARE(line.unit, QStringLiteral("كجم"));
    QCOMPARE(line.price, u"1,000.5");
    QCOMPARE(line.total, u"2,251.13");
    QCOMPARE(line.returned, QStringLiteral("0.5 كجم"));
    // Without a label a piece line has an empty unit, not the default piece name, and the returned
    // text keeps the space after its number.
    QCOMPARE(formatter.formatEffectiveQuantity(false, {}, "x", {}, 1, 2, 5).returned, u"1 ");
    QCOMPARE(formatter.formatEffectiveQuantity(false, {}, "x", {}, 0, 2, 5).unit, u"");
  }

  void cartonLineTakesFactorAndUnitFromProduct() {
    ProductLookup products;
    products.add(ProductModel{.id = "p-1", .name = " Tea Box ", .unit = "علبة", .conversionFactor = 24});
    const UnitFormatter formatter(&products);
    // No factor is passed, so the product's 24 applies: 1.5 * 24 = 36 pieces at 48 / 24 = 2. The
    // name matches despite blanks and case.
    const FormattedItemQty byName =
        formatter.formatEffectiveQuantity(true, std::nullopt, "tea box", std::nullopt, 0, 1.5, 48);
    QCOMPARE(byName.qty, u"36");
    QCOMPARE(byName.unit, QStringLiteral("علبة"));
    QCOMPARE(byName.price, u"2");
    QCOMPARE(formatter.formatReturnedQuantity(true, "p-1", "", std::nullopt, 0.5), QStringLiteral("12 علبة"));
  }

  void nonFiniteValuesCountAsZero() {
    // In order: returned NaN, quantity infinite, price NaN. The returned text is empty, as for a
    // line with no returns.
    const FormattedItemQty line =
        UnitFormatter().formatEffectiveQuantity(true, std::nullopt, "x", std::nullopt, qQNaN(), qInf(), qQNaN(), 12);
    QCOMPARE((QStringList{line.qty, line.price, line.total, line.returned}), (QStringList{"0", "0", "0", ""}));
  }

  void findsInInventoryAndCachesIt() {
    QList<ProductModel> inventory;
    // Captures the list by reference, so products assigned later are seen, and returns a copy that
    // outlives the local index.
    ProductLookup products([&inventory](const std::optional<QString>& id, const QString& name) {
      const ProductIndex index(inventory);
      const ProductModel* found = index.ofLine(id, name);
      return found ? std::optional<ProductModel>(*found) : std::nullopt;
    });
    // This miss must not be remembered, since the same product is found once the inventory is
    // filled.
    QVERIFY(!products.find("p-9", "Sugar"));
    inventory = {ProductModel{.id = "p-8", .name = "Rice"}, ProductModel{.id = "p-9", .name = "Sugar"}};
    QCOMPARE(products.find(std::nullopt, "  SUGAR ")->id, u"p-9");
    QCOMPARE(products.find("p-8", "")->name, u"Rice");
    QVERIFY(!products.find("p-7", ""));

    // With the source empty only the cache can answer. Sugar was fetched by name and is now found
    // by its id.
    inventory.clear();
    QCOMPARE(products.find("p-9", "")->name, u"Sugar");  // from the cache now
  }

  // The cache belongs to one store: once cleared, another store's product of the same name is not confused with it.
  void clearedCacheForgetsTheStore() {
    ProductLookup products;
    products.add(ProductModel{.id = "p-1", .name = "Tea", .conversionFactor = 24});
    QVERIFY(products.find(std::nullopt, "tea"));
    products.clear();
    QVERIFY(!products.find("p-1", "tea"));
  }
};

QTEST_GUILESS_MAIN(UnitFormatterTest)
#include "tst_unit_formatter.moc"
