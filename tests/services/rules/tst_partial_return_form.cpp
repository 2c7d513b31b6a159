#include <QtTest>

#include "services/rules/partial_return_form.h"

using Mode = PartialReturnForm::Mode;

namespace {
ProductModel tea(int factor) {
  ProductModel product;
  product.id = "p1";
  product.name = "شاي";
  product.conversionFactor = factor;
  product.unit = "علبة";
  return product;
}
// A sale line of `quantity` cartons at 120 sold with the line's factor.
ReturnableLine cartons(double quantity, double returned, int lineFactor = 12,
                       std::optional<ProductModel> product = {}) {
  SaleItemModel line;
  line.quantity = quantity;
  line.returnedQuantity = returned;
  line.price = 120;
  line.isSubUnit = true;
  line.conversionFactor = lineFactor;
  return ReturnableLine::ofSale(line, std::move(product));
}
}  // namespace

// The partial-return dialog's rules: the unit it opens in, the maxima in cartons and pieces, the factor the line
// was sold with, the tolerance of the check and the quantities handed to the return.
class PartialReturnFormTest : public QObject {
  Q_OBJECT

 private slots:
  void aCartonLineOfTwoByTwelve() {
    const PartialReturnForm form(cartons(2, 0));
    QVERIFY(form.isCartonLine());
    QCOMPARE(form.initialMode(), Mode::SubUnit);
    QCOMPARE(form.maximum(Mode::SubUnit), 2.0);
    QCOMPARE(form.maximum(Mode::BaseUnit), 24.0);
    QCOMPARE(form.unitLabel(Mode::BaseUnit), QStringLiteral("قطعة"));
    QCOMPARE(form.unitLabel(Mode::SubUnit), QStringLiteral("كرتونة"));
    QCOMPARE(form.equivalence(Mode::SubUnit), QStringLiteral("(تساوي 24 قطعة بمعدل 12 قطعة لكل كرتونة)"));
    QCOMPARE(form.estimate(Mode::BaseUnit, "3"), 30.0);
    QCOMPARE(form.refusal(Mode::BaseUnit), QStringLiteral("يرجى إدخال كمية صحيحة بين 1 و 24 قطعة"));

    const auto fraction = form.confirm(Mode::SubUnit, " 1.25 ");
    QVERIFY(fraction);
    QCOMPARE(fraction->unitMode, QStringLiteral("subUnit"));
    QCOMPARE(fraction->lineQuantity, 1.25);
    QCOMPARE(fraction->baseQuantity, 15.0);
  }

  // After 1.5 cartons came back, half a carton is left: the dialog opens in pieces with at most 6.
  void afterOneAndAHalfReturned() {
    const PartialReturnForm form(cartons(2, 1.5));
    QCOMPARE(form.initialMode(), Mode::BaseUnit);
    QCOMPARE(form.maximum(Mode::BaseUnit), 6.0);
    const auto six = form.confirm(Mode::BaseUnit, "6");
    QVERIFY(six);
    QCOMPARE(six->unitMode, QStringLiteral("baseUnit"));
    QCOMPARE(six->lineQuantity, 0.5);
    QCOMPARE(six->baseQuantity, 6.0);
  }

  void theCheckOfATypedQuantity_data() {
    QTest::addColumn<double>("returned");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("exactly the remaining") << 0.5 << "1.5" << true;
    QTest::newRow("within the tolerance") << 0.5 << "1.50005" << true;
    QTest::newRow("0.001 more") << 0.5 << "1.501" << false;
    QTest::newRow("zero") << 0.0 << "0" << false;
    QTest::newRow("empty") << 0.0 << "" << false;
    QTest::newRow("not a number") << 0.0 << "abc" << false;
    QTest::newRow("negative") << 0.0 << "-1" << false;
    QTest::newRow("nothing left") << 2.0 << "0.001" << false;
  }
  void theCheckOfATypedQuantity() {
    QFETCH(double, returned);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QCOMPARE(bool(PartialReturnForm(cartons(2, returned)).confirm(Mode::SubUnit, typed)), accepted);
  }

  // The line's own factor rules; the product's current one stands in only for lines written without one.
  void theLinesOwnFactor() {
    QCOMPARE(PartialReturnForm(cartons(2, 0, 12, tea(24))).factor(), 12);
    const PartialReturnForm older(cartons(2, 0, 1, tea(24)));
    QCOMPARE(older.factor(), 24);
    QCOMPARE(older.pieceLabel(), QStringLiteral("علبة"));
    QCOMPARE(older.maximum(Mode::BaseUnit), 48.0);

    SaleItemModel piece;
    piece.quantity = 3;
    piece.price = 5;
    const PartialReturnForm plain(ReturnableLine::ofSale(piece, std::nullopt));
    QVERIFY(!plain.isCartonLine());
    QCOMPARE(plain.unitLabel(Mode::SubUnit), QStringLiteral("وحدة"));
    QCOMPARE(plain.confirm(Mode::SubUnit, "3")->baseQuantity, 3.0);
  }
};

QTEST_GUILESS_MAIN(PartialReturnFormTest)
#include "tst_partial_return_form.moc"
