/*
 * Runs whole purchase insertions against a real store and checks each place they leave a trace:
 * the product row, the warehouse stock, the supplier's balance, the item movements and the queue
 * of operations for the backend. Every test seeds its products, builds one line, passes it with
 * the shared purchase header and compares the results. The cases differ in how the line finds its
 * product: by name, by id, not at all, or by the id of a deleted one.
 */
#include "repository_fixture.h"

namespace {

// Builds a line counted in cartons: with isSubUnit set, quantity and cost are per carton and the
// factor turns them into base units, so 3 cartons at 120 with factor 12 become 36 units at 10. No
// product id is set, which leaves the name as the only way to find the product unless a test adds
// an id.
PurchaseItemModel cartons(const QString& name, double quantity, double cartonCost, int factor) {
  PurchaseItemModel line;
  line.productName = name;
  line.quantity = quantity;
  line.costPrice = cartonCost;
  line.salePrice = 0;
  line.isSubUnit = true;
  line.conversionFactor = factor;
  return line;
}

// The total of 360 matches 3 cartons at 120. Tests with other lines use it unchanged, so balances
// here follow from this header and not from the sum of the lines.
PurchaseModel purchase() {
  PurchaseModel result;
  result.supplierId = QStringLiteral("s1");
  result.referenceNumber = QStringLiteral("R-9");
  result.date = DateTime::parse(u"2024-03-05T10:00:00").value();
  result.total = 360;
  return result;
}

}  // namespace

// A new purchase: carton lines in base units, the weighted average cost, products made on the fly, and the
// product changes queued without counting the stock twice.
class PurchaseInsertionTest : public QObject, public RepositoryFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { setUpRepository(); }
  void init() {
    resetRepository();
    // The lines name no warehouse, so the stock they bring in is expected in this default one.
    seed("warehouses", {{{"id", "w1"}, {"name", "main"}, {"is_default", true}}});
    seed("persons", {{{"id", "s1"}, {"name", "Nour"}, {"type", "supplier"}, {"balance", 0}}});
  }

  // Each row buys the same 36 units at 10 and varies only what was held before.
  void cartonsAtAverageCost_data() {
    QTest::addColumn<double>("stockBefore");
    QTest::addColumn<double>("costBefore");
    QTest::addColumn<double>("stockAfter");
    QTest::addColumn<double>("costAfter");
    QTest::newRow("from no stock") << 0.0 << 8.0 << 36.0 << 10.0;
    // 24 held at 8 are worth 192 and the 36 bought are worth 360; 552 over 60 units gives 9.2.
    QTest::newRow("averaged with the stock held") << 24.0 << 8.0 << 60.0 << 9.2;
    // The stock still adds up to 31, but a negative quantity has no value to average with, so the
    // cost is simply the new 10.
    QTest::newRow("below zero takes the new cost") << -5.0 << 8.0 << 31.0 << 10.0;
  }
  void cartonsAtAverageCost() {
    QFETCH(double, stockBefore);
    QFETCH(double, costBefore);
    QFETCH(double, stockAfter);
    QFETCH(double, costAfter);
    seed("products", {{{"id", "tea"},
                       {"name", "Tea"},
                       {"price", 15},
                       {"cost_price", costBefore},
                       {"stock", stockBefore},
                       {"conversion_factor", 1},
                       {"supplier_id", "s0"}}});
    // "tea " differs from the stored "Tea" in case and by a trailing blank and must still find it,
    // or a second product would be created.
    const auto written =
        awaitTask(repo->performAtomicPurchaseInsertion(std::nullopt, {cartons("tea ", 3, 120, 12)}, purchase(), {}));
    const QJsonObject product = cached("products", "tea").value();
    QCOMPARE(product.value("stock").toDouble(), stockAfter);
    QCOMPARE(product.value("cost_price").toDouble(), costAfter);
    // The line's sale price is 0, which leaves the selling price alone instead of overwriting it,
    // while the supplier moves from s0 to the one on this purchase.
    QCOMPARE(product.value("price").toDouble(), 15.0);
    QCOMPARE(product.value("supplier_id").toString(), QStringLiteral("s1"));

    const QList<QueuedOperation> products = ofTable(queued(), "products");
    QCOMPARE(products.size(), 2);
    QCOMPARE(products[0].operation, QStringLiteral("update"));
    // The update must not carry the stock: the delta queued after it adds the 36, and a stock
    // figure sent here as well would count them twice.
    QVERIFY(!products[0].payload.contains("stock"));
    QCOMPARE(products[0].payload.value("cost_price").toDouble(), costAfter);
    // The delta is in base units and does not depend on the stock held before. Its cost is the 10
    // paid per unit in this purchase, not the new average that the update above carries. The whole
    // payload is compared, so an added key fails the test too.
    QCOMPARE(products[1].payload, (QJsonObject{{"product_id", "tea"},
                                               {"delta", 36},
                                               {"kind", "purchase"},
                                               {"invoice_id", *written.purchase.id},
                                               {"reason", "purchase"},
                                               {"notes", "فاتورة مشتريات #R-9"},
                                               {"cost_price", 10}}));
    const QList<QueuedOperation> movements = ofTable(queued(), "item_movements");
    QCOMPARE(movements.size(), 1);
    QCOMPARE(movements[0].payload.value("quantity").toDouble(), 36.0);
    QCOMPARE(movements[0].payload.value("price").toDouble(), 10.0);
    QCOMPARE(written.items[0].purchaseId, *written.purchase.id);
  }

  // A line whose name matches no product brings the product in; it reaches the backend with stock 0 and its
  // stock as the delta that follows.
  void unknownProductIsCreated() {
    PurchaseItemModel line;
    line.productName = QStringLiteral("Sugar");
    line.quantity = 5;
    line.costPrice = 4;
    line.salePrice = 6;
    VaultTransactionModel payment;
    // Money paid out is a negative vault amount. No title is set, because the insertion is
    // expected to fill it in from the purchase's reference number.
    payment.amount = -100;
    payment.type = QStringLiteral("purchase");
    payment.personId = QStringLiteral("s1");
    const auto written = awaitTask(repo->performAtomicPurchaseInsertion(std::nullopt, {line}, purchase(), payment));

    const QList<QJsonObject> products = cachedTable("products");
    QCOMPARE(products.size(), 1);
    const ProductModel sugar = ProductModel::fromMap(products[0]);
    QCOMPARE(sugar.stock, 5.0);
    QCOMPARE(sugar.costPrice, 4.0);
    QCOMPARE(sugar.price, 6.0);
    // The line gives neither category nor unit, so a product made on the fly gets these defaults.
    QCOMPARE(sugar.category, QStringLiteral("عام"));
    QCOMPARE(sugar.unit, QStringLiteral("قطعة"));
    QCOMPARE(sugar.supplierId, QStringLiteral("s1"));

    const QList<QueuedOperation> queuedProducts = ofTable(queued(), "products");
    QCOMPARE(queuedProducts.size(), 2);
    QCOMPARE(queuedProducts[0].operation, QStringLiteral("upsert"));
    QCOMPARE(queuedProducts[0].payload.value("stock").toDouble(), 0.0);
    QCOMPARE(queuedProducts[1].payload.value("delta").toDouble(), 5.0);
    // value(0) yields an empty object when no row was written, so a missing warehouse row fails
    // the comparison instead of reading past the end of the list.
    QCOMPARE(cachedTable("warehouse_stocks").value(0).value("stock").toDouble(), 5.0);

    QCOMPARE(written.payment->title, QStringLiteral("فاتورة شراء #R-9"));
    // 360 owed to the supplier, less the 100 paid.
    QCOMPARE(cached("persons", "s1")->value("balance").toDouble(), 260.0);
  }

  // Products are found by id: a product renamed since the sheet picked it is brought up to date even when another
  // product has taken its old name, which stays as it was.
  void renamedProductIsFoundById() {
    seed("products", {{{"id", "tea"}, {"name", "Green tea"}, {"price", 15}, {"cost_price", 8}, {"stock", 24}},
                      {{"id", "mint"}, {"name", "Tea"}, {"price", 9}, {"cost_price", 3}, {"stock", 5}}});
    // The line carries the name from before the renaming, which now belongs to mint. A search by
    // name would add the 36 units there; the id set next has to win.
    PurchaseItemModel line = cartons("Tea", 3, 120, 12);
    line.productId = QStringLiteral("tea");
    const auto written = awaitTask(repo->performAtomicPurchaseInsertion(std::nullopt, {line}, purchase(), {}));
    QVERIFY(written.unresolvedProducts.isEmpty());
    const QJsonObject tea = cached("products", "tea").value();
    // The older name on the line must not be written back over the current one.
    QCOMPARE(tea.value("name").toString(), QStringLiteral("Green tea"));
    QCOMPARE(tea.value("stock").toDouble(), 60.0);
    QCOMPARE(cached("products", "mint")->value("stock").toDouble(), 5.0);
    QCOMPARE(cached("products", "mint")->value("cost_price").toDouble(), 3.0);
  }

  // A line whose product was deleted is reported and moves nothing; no product is made over the deleted one's id,
  // and a namesake is not taken in its place.
  void aLineOfADeletedProductIsReported() {
    seed("products", {{{"id", "tea"}, {"name", "Tea"}, {"stock", 4}, {"is_deleted", true}},
                      {{"id", "tea2"}, {"name", "Tea"}, {"stock", 7}}});
    PurchaseItemModel line = cartons("Tea", 5, 4, 1);
    // Counted in single units, so the line is 5 pieces at 4.
    line.isSubUnit = false;
    line.productId = QStringLiteral("tea");
    const auto written = awaitTask(repo->performAtomicPurchaseInsertion(std::nullopt, {line}, purchase(), {}));
    // The report gives the name on the line, not the product's id, and the purchase itself still
    // goes through.
    QCOMPARE(written.unresolvedProducts, QStringList{"Tea"});
    QCOMPARE(cached("products", "tea")->value("stock").toDouble(), 4.0);
    QVERIFY(cached("products", "tea")->value("is_deleted").toBool());
    QCOMPARE(cached("products", "tea2")->value("stock").toDouble(), 7.0);
    // Not even a delta may be queued, or the backend would move stock that the local store left
    // alone.
    QVERIFY(ofTable(queued(), "products").isEmpty());
  }
};

QTEST_GUILESS_MAIN(PurchaseInsertionTest)
#include "tst_purchase_insertion.moc"
