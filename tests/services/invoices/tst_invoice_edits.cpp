/*
 * Checks what editing a stored sale or purchase does to stock, lines, item movements, payment
 * rows, person balances and the queue of pending operations. The usual path is to insert an
 * invoice, pass a changed copy together with the stored one to the atomic update, then read the
 * cached tables and queued operations back. The helpers at the top build models with fixed values,
 * so the expected figures follow from one product with stock 10 and a carton factor of 6. Tests
 * share one repository that is reset and reseeded before each of them, so none depends on what
 * another left behind.
 */
#include <functional>
#include <limits>

#include "core/errors.h"
#include "repository_fixture.h"

namespace {

// The quantity is in single units unless the caller sets isSubUnit. Quantity and returned quantity
// are separate fields, so a line can be partly returned and still show what was sold.
SaleItemModel saleLine(double quantity, double returned = 0) {
  SaleItemModel line;
  line.productId = QStringLiteral("tea");
  line.productName = QStringLiteral("Tea");
  line.quantity = quantity;
  line.returnedQuantity = returned;
  line.price = 10;
  return line;
}

// The total is 50 whatever lines go with it, so balances in these tests come from 50 minus the
// paid amount and not from quantity times price. For example, newSale(20) leaves customer c1 owing
// 30.
SaleModel newSale(double paid = 0) {
  SaleModel sale;
  sale.serialNumber = 5;
  sale.customerId = QStringLiteral("c1");
  sale.date = DateTime::parse(u"2024-03-05T10:00:00").value();
  sale.total = 50;
  sale.amountPaid = paid;
  return sale;
}

// Type "sale" and person c1 match what newSale() produces, so by default a row differs from a real
// payment of that sale only in its title and notes. A test that needs another type or person
// overrides the field afterwards.
VaultTransactionModel vaultRow(const QString& id, const QString& title, const QString& notes = {}) {
  VaultTransactionModel row;
  row.id = id;
  row.title = title;
  row.type = QStringLiteral("sale");
  row.amount = 1;
  row.personId = QStringLiteral("c1");
  // Notes stay unset when none are given, which makes a row that can be recognised by its title
  // alone.
  if (!notes.isEmpty()) row.notes = notes;
  return row;
}

// Deletion here is a flag on the document, so deleted rows are still in the cached table and have
// to be filtered out. A document without the flag counts as live.
QStringList liveIds(const QList<QJsonObject>& documents) {
  QStringList ids;
  for (const QJsonObject& document : documents)
    if (!document.value("is_deleted").toBool()) ids << document.value("id").toString();
  // Sorting makes the result independent of table order; an expected list must therefore be
  // written in ascending order too.
  ids.sort();
  return ids;
}

// One invoice of the namesake cases, written as the till writes it ("sale A-1", "quotation A-1", "sale 5",
// "purchase 5") or, for "legacy sale B-5", seeded as older versions left it: a payment row titled with the serial
// alone and no notes. It is paid 20 by `person`.
struct Namesake {
  // Empty for "legacy sale", so such an invoice can only be the one left alone; calling an empty
  // std::function throws.
  std::function<void()> edit;  // an edit of the invoice that keeps its number and is paid 10
  // Empty when the insertion returned no payment, which callers must check before looking the row
  // up.
  QString paymentRow;          // the id of its payment row
};

// The edit it returns holds a reference to the fixture's repository, so it must run while the
// fixture is alive. The stored invoice and line are captured by value because they are locals of
// this function.
Namesake writeNamesake(RepositoryFixture& fixture, const QString& what, const QString& person) {
  LocalRepository& repo = *fixture.repo;
  // The last word is the number and everything before it the kind, so "legacy sale B-5" splits
  // into "legacy sale" and "B-5".
  const QString kind = what.section(u' ', 0, -2);
  const QString number = what.section(u' ', -1);
  if (kind == "purchase") {
    PurchaseItemModel line;
    line.productName = QStringLiteral("Tea");
    line.quantity = 2;
    line.costPrice = 6;
    PurchaseModel purchase;
    purchase.referenceNumber = number;
    purchase.supplierId = person;
    purchase.total = 12;
    // Paying 20 on a total of 12 leaves the supplier's balance away from zero, which the namesake
    // test requires of the invoice it keeps.
    purchase.amountPaid = 20;
    VaultTransactionModel payment;
    // Money paid out for a purchase is a negative amount, while a sale's payment is positive.
    payment.amount = -20;
    payment.type = QStringLiteral("purchase");
    payment.personId = person;
    const auto stored = awaitTask(repo.performAtomicPurchaseInsertion(std::nullopt, {line}, purchase, payment));
    return {[&repo, stored, line] {
              PurchaseModel edited = stored.purchase;
              edited.amountPaid = 10;
              PurchaseItemModel changed = line;
              changed.quantity = 1;
              awaitTask(repo.performAtomicPurchaseUpdate({changed}, edited, stored.purchase));
            },
            *stored.payment->id};
  }
  SaleModel sale = newSale(20);
  sale.customerId = person;
  // "A-1" gives prefix "A" and serial 1. "5" has no dash, so the prefix stays unset and the serial
  // is the whole text.
  if (number.contains(u'-')) sale.devicePrefix = number.section(u'-', 0, 0);
  sale.serialNumber = number.section(u'-', -1).toInt();
  if (kind == "legacy sale") {
    sale.id = QStringLiteral("legacy");
    // The rows are seeded directly instead of going through performAtomicSaleInsertion, which
    // would write them in the present form with the sale's id in the payment's notes.
    fixture.seed("sales", {sale.toMap()});
    fixture.seed("sale_items",
                 {{{"id", "legacy-line"}, {"sale_id", "legacy"}, {"product_name", "Tea"}, {"quantity", 1}}});
    // The title carries only 5, without the prefix B, so by its text it would fit sale A-5 just as
    // well. What tells the two apart is the person.
    fixture.seed("vault_transactions", {{{"id", "legacy-paid"},
                                         {"title", "عملية بيع #" + QString::number(*sale.serialNumber)},
                                         {"type", "sale"},
                                         {"amount", 20},
                                         {"person_id", person}}});
    // Unlike the payment title, the movement's notes hold the full number with its prefix, "#B-5".
    fixture.seed(
        "item_movements",
        {{{"id", "legacy-moved"}, {"product_id", "tea"}, {"quantity", -1}, {"notes", "فاتورة مبيعات #" + number}}});
    // Persons are seeded with balance 0, so the balance has to be worked out from the seeded rows
    // before the test records it.
    awaitTask(repo.recalculatePersonBalance(person));
    return {{}, QStringLiteral("legacy-paid")};
  }
  // A quotation goes through the same insertion and update calls as a sale; only this flag
  // separates them.
  sale.isQuotation = kind == "quotation";
  VaultTransactionModel payment;
  payment.amount = 20;
  payment.type = QStringLiteral("sale");
  payment.personId = person;
  const auto stored = awaitTask(repo.performAtomicSaleInsertion(std::nullopt, {saleLine(2)}, sale, payment));
  return {[&repo, stored] {
            SaleModel edited = stored.sale;
            edited.amountPaid = 10;
            awaitTask(repo.performAtomicSaleUpdate({saleLine(1)}, edited, stored.sale));
          },
          stored.payment ? *stored.payment->id : QString()};
}
}  // namespace

// Editing a stored sale or purchase: everything the stored invoice did is taken back and the edited one written,
// all in one transaction.
class InvoiceEditsTest : public QObject, public RepositoryFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { setUpRepository(); }
  // Qt Test calls this before every test function and again before every data row, so each
  // namesake case starts from the same stock of 10 and zero balances.
  void init() {
    resetRepository();
    seed("warehouses", {{{"id", "w1"}, {"name", "main"}, {"is_default", true}}});
    seed("persons", {{{"id", "c1"}, {"name", "Sami"}, {"type", "customer"}, {"balance", 0}},
                     {{"id", "c2"}, {"name", "Rana"}, {"type", "customer"}, {"balance", 0}}});
    seed("products",
         {{{"id", "tea"}, {"name", "Tea"}, {"price", 10}, {"cost_price", 6}, {"stock", 10}, {"conversion_factor", 6}}});
  }

  // Follows one edit through every table it touches. Stock goes 10 - 5 = 5 on the sale, then 5 + 5
  // - 3 = 7 on the edit.
  void editFromFiveToThreeGivesTwoBack() {
    VaultTransactionModel payment;
    payment.amount = 20;
    payment.type = QStringLiteral("sale");
    payment.personId = QStringLiteral("c1");
    const auto stored = awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine(5)}, newSale(20), payment));
    QCOMPARE(cached("products", "tea")->value("stock").toDouble(), 5.0);
    // Marks where the insertion's operations end, so that the checks below see only what the edit
    // queued.
    const int queuedBefore = queued().size();

    SaleModel edited = stored.sale;
    edited.total = 30;
    edited.amountPaid = 30;
    const auto written = awaitTask(repo->performAtomicSaleUpdate({saleLine(3)}, edited, stored.sale));

    QCOMPARE(cached("products", "tea")->value("stock").toDouble(), 7.0);
    const QList<QueuedOperation> operations = queued().mid(queuedBefore);
    const QList<QueuedOperation> deltas = ofTable(operations, "products");
    // The edit queues the full take-back and the new sale as two deltas, +5 and then -3, not as
    // one net +2.
    QCOMPARE(deltas.size(), 2);
    // Each names the sale it belongs to, which the backend holds it to.
    QCOMPARE(deltas[0].payload, (QJsonObject{{"product_id", "tea"},
                                             {"delta", 5},
                                             {"kind", "sale"},
                                             {"invoice_id", *stored.sale.id},
                                             {"reason", "Edit Sale (Revert) " + *stored.sale.id}}));
    // The second delta has the same reason text as a first sale would; only the take-back is
    // marked as an edit.
    QCOMPARE(deltas[1].payload, (QJsonObject{{"product_id", "tea"},
                                             {"delta", -3},
                                             {"kind", "sale"},
                                             {"invoice_id", *stored.sale.id},
                                             {"reason", "Sale " + *stored.sale.id}}));
    QCOMPARE(cachedTable("warehouse_stocks").value(0).value("stock").toDouble(), 7.0);

    // Lines are replaced, not updated in place: the old one is flagged deleted and the new one
    // gets its own id.
    QVERIFY(cached("sale_items", *stored.items[0].id)->value("is_deleted").toBool());
    QCOMPARE(liveIds(cachedTable("sale_items")), QStringList{*written.items[0].id});
    const QList<QJsonObject> movements = cachedTable("item_movements");
    QCOMPARE(liveIds(movements).size(), 1);
    // A sale's movement is negative because the goods leave; the one for -5 is no longer live.
    QCOMPARE(cached("item_movements", liveIds(movements)[0])->value("quantity").toDouble(), -3.0);

    QVERIFY(cached("vault_transactions", *stored.payment->id)->value("is_deleted").toBool());
    const QJsonObject newPayment = cached("vault_transactions", *written.payment->id).value();
    QCOMPARE(newPayment.value("title").toString(), QStringLiteral("فاتورة مبيعات 5"));
    QCOMPARE(newPayment.value("amount").toDouble(), 30.0);
    // The sale's id in the notes ties the payment to this exact sale, which a title with only the
    // number 5 cannot do.
    QCOMPARE(newPayment.value("notes").toString(), *stored.sale.id);
    // The snapshot starts from the balance stored after the first sale: 50 - 20.
    QCOMPARE(newPayment.value("previous_balance").toDouble(), 30.0);
    // The edited sale totals 30 and is paid 30, and the old payment of 20 no longer counts.
    QCOMPARE(cached("persons", "c1")->value("balance").toDouble(), 0.0);
  }

  // Selling 5 leaves 5, and returning 2 brings stock to 7. The edit may give back only the 3 units
  // still out, ending at 10; giving back all 5 would end at 12.
  void returnedUnitsAreNotTakenBackTwice() {
    const auto stored = awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine(5)}, newSale(), {}));
    awaitTask(repo->updateSaleItemReturnQuantity(*stored.items[0].id, 2));
    awaitTask(repo->adjustProductStockAtomic("tea", "return", "sale_return", std::nullopt, 2, 10));
    QCOMPARE(cached("products", "tea")->value("stock").toDouble(), 7.0);
    // An empty list of lines makes the edit a pure take-back, so the final stock shows that step
    // alone.
    awaitTask(repo->performAtomicSaleUpdate({}, stored.sale, stored.sale));
    QCOMPARE(cached("products", "tea")->value("stock").toDouble(), 10.0);
  }

  // A return sale put goods into stock when it was made, so taking it back removes them and
  // writing it again adds them: 10 - 4 + 6 = 12.
  void returnSaleMovesStockTheOtherWay() {
    SaleModel returned = newSale();
    returned.isReturn = true;
    awaitTask(repo->upsertProduct(ProductModel::fromMap(
        {{"id", "tea"}, {"name", "Tea"}, {"price", 10}, {"cost_price", 6}, {"stock", 10}, {"conversion_factor", 6}})));
    SaleItemModel stock = saleLine(4);
    stock.id = QStringLiteral("l1");
    stock.saleId = QStringLiteral("r1");
    // Stores the line without moving stock, so the count is still 10 when the edit starts.
    awaitTask(repo->addSaleItem(stock));
    returned.id = QStringLiteral("r1");
    SaleItemModel cartons = saleLine(1);
    // The line counts cartons, so quantity 1 is turned into 6 units by the product's conversion
    // factor.
    cartons.isSubUnit = true;
    awaitTask(repo->performAtomicSaleUpdate({cartons}, returned, returned));
    // 4 taken out again, one carton of 6 put back.
    QCOMPARE(cached("products", "tea")->value("stock").toDouble(), 12.0);
    const QList<QueuedOperation> movements = ofTable(queued(), "item_movements");
    const QJsonObject movement = movements.last().payload;
    QCOMPARE(movement.value("type").toString(), QStringLiteral("sale_return"));
    // The movement is recorded in units, not cartons, and is positive because a return brings
    // goods in.
    QCOMPARE(movement.value("quantity").toDouble(), 6.0);
    QCOMPARE(movement.value("notes").toString(), QStringLiteral("فاتورة مرتجع مبيعات #5"));
  }

  void onlyThePaymentRowsOfTheEditedSaleGo() {
    // The sale is stored unpaid, so the payment rows in the table are just the ones added below.
    const auto stored = awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine(1)}, newSale(), {}));
    const QString id = *stored.sale.id;
    // The first six rows belong to the sale, by its number or short id in the title or by its full
    // id in the notes. The last four are near misses: 51 starts with 5, 15 ends with it, and the
    // last notes have one character more than the id, so a plain prefix, suffix or substring match
    // would delete too much.
    const QList<VaultTransactionModel> rows{
        vaultRow("number", "فاتورة مبيعات 5"),
        vaultRow("with-method", "فاتورة مبيعات 5 (فيزا)"),
        vaultRow("old-hash", "عملية بيع #5"),
        vaultRow("old-id", "عملية بيع #" + id.left(8)),
        vaultRow("by-notes", "دفعة", id),
        vaultRow("method-notes", "دفعة", "فيزا - " + id),
        vaultRow("sale-51", "فاتورة مبيعات 51"),
        vaultRow("sale-15", "فاتورة مبيعات 15"),
        vaultRow("sale-51-method", "فاتورة مبيعات 51 (فيزا)"),
        vaultRow("other-notes", "دفعة", id + "x"),
    };
    for (const VaultTransactionModel& row : rows) awaitTask(repo->addTransaction(row));
    // An older row known by its title alone belongs to the sale only within the sale's customer.
    VaultTransactionModel otherPerson = vaultRow("other-person", "فاتورة مبيعات 5");
    otherPerson.personId = QStringLiteral("c2");
    awaitTask(repo->addTransaction(otherPerson));
    VaultTransactionModel payment = vaultRow("payment-type", "فاتورة مبيعات 5");
    // The title and person fit the sale, but the type is not "sale", so the row has to stay.
    payment.type = QStringLiteral("payment");
    awaitTask(repo->addTransaction(payment));

    SaleModel edited = stored.sale;
    // With nothing paid the edit writes no payment of its own, so the rows left over are only
    // those it spared.
    edited.amountPaid = 0;
    const auto written = awaitTask(repo->performAtomicSaleUpdate({saleLine(1)}, edited, stored.sale));
    QVERIFY(!written.payment);
    QCOMPARE(liveIds(cachedTable("vault_transactions")),
             (QStringList{"other-notes", "other-person", "payment-type", "sale-15", "sale-51", "sale-51-method"}));
  }

  // Invoices that show the same number: editing one leaves every row of the other, and its person's balance, as
  // they were.
  void editLeavesItsNamesakeAlone_data() {
    // "other" is written first and must survive unchanged; "edited" is written second and then
    // edited. A legacy sale can stand only in the first column, as it has no edit.
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("edited");
    QTest::newRow("a quotation and the sale of its number") << "sale A-1"
                                                            << "quotation A-1";
    QTest::newRow("a sale and the purchase of its reference") << "purchase 5"
                                                              << "sale 5";
    QTest::newRow("a purchase and the sale of its number") << "sale 5"
                                                           << "purchase 5";
    QTest::newRow("sales of two prefixes, one with older rows") << "legacy sale B-5"
                                                                << "sale A-5";
    QTest::newRow("two devices without a prefix") << "sale 5"
                                                  << "sale 5";
  }
  // Takes a full copy of the first invoice's rows before the second exists, edits the second, then
  // compares every copied document with its present state.
  void editLeavesItsNamesakeAlone() {
    QFETCH(QString, other);
    QFETCH(QString, edited);
    seed("persons", {{{"id", "s1"}, {"name", "Nour"}, {"type", "supplier"}, {"balance", 0}},
                     {{"id", "s2"}, {"name", "Hadi"}, {"type", "supplier"}, {"balance", 0}}});
    // The kept invoice goes to c2 or s2 and the edited one to c1 or s1, so the two never share a
    // person, even where their numbers and titles are equal.
    const QString otherPerson = other.startsWith("purchase") ? QStringLiteral("s2") : QStringLiteral("c2");
    const Namesake kept = writeNamesake(*this, other, otherPerson);
    // Keyed as "table/id", because ids are only compared within their own table.
    QHash<QString, QJsonObject> keptRows;
    for (const QString table : {"sales", "sale_items", "purchases", "purchase_items", "vault_transactions",
                                "item_movements", "warehouse_stocks"})
      for (const QJsonObject& document : cachedTable(table))
        keptRows.insert(table + u'/' + document.value("id").toString(), document);
    const double keptBalance = cached("persons", otherPerson)->value("balance").toDouble();
    // Zero is also the seeded balance, so a kept balance of 0 could not show whether the edit had
    // wiped it.
    QVERIFY(keptBalance != 0);

    const Namesake changed =
        writeNamesake(*this, edited, edited.startsWith("purchase") ? QStringLiteral("s1") : QStringLiteral("c1"));
    changed.edit();

    for (auto it = keptRows.cbegin(); it != keptRows.cend(); ++it) {
      if (it.key().startsWith("warehouse_stocks/")) continue;  // the shared product's row moves with both
      // Whole documents are compared, so a change to any field counts, not only a deletion.
      // Splitting at the first slash gives the table and then the rest as the id.
      QCOMPARE(cached(it.key().section(u'/', 0, 0), it.key().section(u'/', 1)).value(), it.value());
    }
    QCOMPARE(cached("persons", otherPerson)->value("balance").toDouble(), keptBalance);
    // The edit did find its own rows: a quotation has none, the others lose their payment row.
    if (!changed.paymentRow.isEmpty())
      QVERIFY(cached("vault_transactions", changed.paymentRow)->value("is_deleted").toBool());
  }

  // A quotation reserves nothing, so both inserting and editing it must leave stock at 10, while
  // its lines are still replaced like those of a sale.
  void quotationEditMovesNoStock() {
    SaleModel quotation = newSale();
    quotation.isQuotation = true;
    const auto stored = awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine(5)}, quotation, {}));
    const int queuedBefore = queued().size();
    const auto written = awaitTask(repo->performAtomicSaleUpdate({saleLine(3)}, stored.sale, stored.sale));
    QCOMPARE(cached("products", "tea")->value("stock").toDouble(), 10.0);
    const QList<QueuedOperation> operations = queued().mid(queuedBefore);
    QVERIFY(ofTable(operations, "products").isEmpty());
    QVERIFY(ofTable(operations, "warehouse_stocks").isEmpty());
    QVERIFY(ofTable(operations, "item_movements").isEmpty());
    // This covers the insertion as well as the edit: neither may create a stock row for the
    // warehouse.
    QVERIFY(cachedTable("warehouse_stocks").isEmpty());
    QCOMPARE(liveIds(cachedTable("sale_items")), QStringList{*written.items[0].id});
  }

  // The debt of 50 moves with the sale. Recalculating only the new customer would leave c1 owing
  // for a sale that is no longer theirs.
  void changedCustomerRecalculatesBoth() {
    const auto stored = awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine(1)}, newSale(), {}));
    QCOMPARE(cached("persons", "c1")->value("balance").toDouble(), 50.0);
    SaleModel edited = stored.sale;
    edited.customerId = QStringLiteral("c2");
    awaitTask(repo->performAtomicSaleUpdate({saleLine(1)}, edited, stored.sale));
    QCOMPARE(cached("persons", "c1")->value("balance").toDouble(), 0.0);
    QCOMPARE(cached("persons", "c2")->value("balance").toDouble(), 50.0);
  }

  // A fault in the second new line leaves the stored sale, its stock, lines and payment exactly as they were.
  void failedEditLeavesTheSaleAsItWas() {
    VaultTransactionModel payment;
    payment.amount = 20;
    payment.type = QStringLiteral("sale");
    payment.personId = QStringLiteral("c1");
    const auto stored = awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine(5)}, newSale(20), payment));
    const QList<QueuedOperation> queuedBefore = queued();
    // The broken line comes second so that the edit fails after a valid line, when a partial write
    // would be possible.
    SaleItemModel broken = saleLine(1);
    broken.price = std::numeric_limits<double>::quiet_NaN();
    SaleModel edited = stored.sale;
    // A total unlike the stored 50 makes a leaked header update visible.
    edited.total = 999;

    const std::exception_ptr failure =
        failureOf(repo->performAtomicSaleUpdate({saleLine(2), broken}, edited, stored.sale));
    QVERIFY(failure);
    // The queue is checked as well as the cache, since an operation left behind would outlive the
    // failed edit.
    QCOMPARE(queued().size(), queuedBefore.size());
    // 5 is the stock after the original sale; the take-back alone would have left 10.
    QCOMPARE(cached("products", "tea")->value("stock").toDouble(), 5.0);
    QCOMPARE(cached("sales", *stored.sale.id)->value("total").toDouble(), 50.0);
    QCOMPARE(liveIds(cachedTable("sale_items")), QStringList{*stored.items[0].id});
    QCOMPARE(liveIds(cachedTable("vault_transactions")), QStringList{*stored.payment->id});
    QCOMPARE(liveIds(cachedTable("item_movements")).size(), 1);
  }

  // A purchase line is taken back as it was bought: by its own carton factor, whatever the product's is now.
  void purchaseEditRevertsByTheLineOwnFactor() {
    seed("persons", {{{"id", "s1"}, {"name", "Nour"}, {"type", "supplier"}, {"balance", 0}}});
    PurchaseItemModel line;
    line.productName = QStringLiteral("Tea");
    line.quantity = 3;
    line.costPrice = 120;
    line.isSubUnit = true;
    // Differs from the product's own factor of 6, so using the wrong one changes the result: 3
    // cartons are 36 units here, not 18.
    line.conversionFactor = 12;
    PurchaseModel purchase;
    purchase.supplierId = QStringLiteral("s1");
    purchase.total = 360;
    purchase.amountPaid = 100;
    VaultTransactionModel payment;
    payment.amount = -100;
    payment.type = QStringLiteral("purchase");
    payment.personId = QStringLiteral("s1");
    const auto stored = awaitTask(repo->performAtomicPurchaseInsertion(std::nullopt, {line}, purchase, payment));
    // 10 in stock plus 3 cartons of 12.
    QCOMPARE(cached("products", "tea")->value("stock").toDouble(), 46.0);

    PurchaseItemModel changed = line;
    // The new line must not carry an id over from the purchased one, as the edit writes its lines
    // afresh.
    changed.id.reset();
    changed.quantity = 1;
    changed.costPrice = 144;
    PurchaseModel edited = stored.purchase;
    edited.total = 144;
    const auto written = awaitTask(repo->performAtomicPurchaseUpdate({changed}, edited, stored.purchase));

    const QJsonObject product = cached("products", "tea").value();
    // 46 - 36 + 12 = 22. Reverting by the product's factor would take off only 18.
    QCOMPARE(product.value("stock").toDouble(), 22.0);
    // The cost is kept per unit: 144 for a carton of 12 gives 12.
    QCOMPARE(product.value("cost_price").toDouble(), 12.0);
    // The stored payment row carried no notes; it is found by its title.
    QVERIFY(cached("vault_transactions", *stored.payment->id)->value("is_deleted").toBool());
    // The edit leaves amountPaid at 100, so the new payment is again 100 going out.
    QCOMPARE(written.payment->amount, -100.0);
    // No reference number was set on this purchase, and the title shows the first eight characters
    // of its id.
    QCOMPARE(written.payment->title, "فاتورة شراء #" + stored.purchase.id->left(8));
    // The new total of 144 less the 100 paid.
    QCOMPARE(cached("persons", "s1")->value("balance").toDouble(), 44.0);
    // Counted from the end, the edit's product operations are the take-back of 36, an update of
    // the product, then the 12 units bought.
    const QList<QueuedOperation> products = ofTable(queued(), "products");
    QCOMPARE(products.at(products.size() - 3).payload.value("reason").toString(),
             "Edit Purchase (Revert) " + *stored.purchase.id);
    QCOMPARE(products.at(products.size() - 3).payload.value("delta").toDouble(), -36.0);
    QCOMPARE(products.at(products.size() - 2).operation, QStringLiteral("update"));
    QCOMPARE(products.last().payload.value("delta").toDouble(), 12.0);
  }
};

// Runs the tests under QCoreApplication, so no display is needed. The moc include has to follow
// the class because Q_OBJECT is used in a source file here, not in a header.
QTEST_GUILESS_MAIN(InvoiceEditsTest)
#include "tst_invoice_edits.moc"
