#include <numeric>

#include "core/clock.h"
#include "repository_fixture.h"
#include "sale_lines.h"
#include "services/invoices/invoice_returns.h"

namespace {

QJsonObject product(const QString& id, const QString& name, double stock, int factor = 1) {
  return {{"id", id},         {"name", name},   {"price", 25},
          {"cost_price", 10}, {"stock", stock}, {"conversion_factor", factor}};
}

QJsonObject customer(const QString& id, double balance = 0) {
  return {{"id", id}, {"name", id}, {"type", "customer"}, {"opening_balance", balance}, {"balance", balance}};
}

// A sale of `lines` with its total and discount, paid `paid` (a payment row of type "sale" when above 0).
struct SaleFields {
  QList<SaleItemModel> lines;
  double total = 0;
  double discount = 0;
  double paid = 0;
  std::optional<QString> customer = QStringLiteral("c1");
  std::optional<QString> prefix = QStringLiteral("A");
  std::optional<int> serial;
};

SaleItemModel line(const QString& productId, double quantity, double price, bool cartons = false, int factor = 1) {
  SaleItemModel item = saleLine(productId, quantity, cartons);
  item.price = price;
  item.conversionFactor = factor;
  return item;
}

}  // namespace

// Returns and cancellations of sales and purchases, each one transaction on a real store: stock, vault rows, flags
// and balances move together, and what cannot be done is refused before anything is written.
class InvoiceReturnsTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  SaleInvoice sell(const SaleFields& fields) {
    SaleModel sale;
    sale.devicePrefix = fields.prefix;
    sale.serialNumber = fields.serial;
    sale.total = fields.total;
    sale.discount = fields.discount;
    sale.amountPaid = fields.paid;
    sale.customerId = fields.customer;
    sale.paymentType = fields.paid >= fields.total ? QStringLiteral("cash") : QStringLiteral("partial");
    sale.previousBalance = 0;
    sale.balanceAfter = fields.total - fields.paid;
    std::optional<VaultTransactionModel> payment;
    if (fields.paid > 0) {
      payment.emplace();
      payment->amount = fields.paid;
      payment->type = QStringLiteral("sale");
      payment->personId = fields.customer;
      payment->notes = QStringLiteral("طريقة الدفع: نقداً");
    }
    return awaitTask(repo->performAtomicSaleInsertion(std::nullopt, fields.lines, sale, payment));
  }

  double stock(const QString& id) { return cached("products", id)->value("stock").toDouble(); }
  double balance(const QString& id) { return cached("persons", id)->value("balance").toDouble(); }
  QList<VaultTransactionModel> liveVault() {
    QList<VaultTransactionModel> rows;
    for (const QJsonObject& row : cachedTable("vault_transactions"))
      if (!row.value("is_deleted").toBool()) rows << VaultTransactionModel::fromMap(row);
    return rows;
  }
  double vaultSum() {
    const QList<VaultTransactionModel> rows = liveVault();
    return std::accumulate(rows.begin(), rows.end(), 0.0,
                           [](double sum, const VaultTransactionModel& row) { return sum + row.amount; });
  }
  SaleModel storedSale(const QString& id) { return SaleModel::fromMap(*cached("sales", id)); }
  // A credit purchase from s1 of `quantity` of tea at `cost`.
  PurchaseInvoice buy(double quantity, double cost) {
    PurchaseItemModel bought;
    bought.productId = QStringLiteral("tea");
    bought.productName = QStringLiteral("Tea");
    bought.quantity = quantity;
    bought.costPrice = cost;
    PurchaseModel purchase;
    purchase.total = quantity * cost;
    purchase.paymentType = QStringLiteral("credit");
    purchase.supplierId = QStringLiteral("s1");
    return awaitTask(repo->performAtomicPurchaseInsertion(std::nullopt, {bought}, purchase, std::nullopt));
  }

  // The example of a sale of 4 × 25 with a discount of 10 (total 90) of which 50 was paid: 40 unpaid.
  SaleInvoice discountedSale() {
    seed("products", {product("tea", "Tea", 100)});
    return sell({.lines = {line("tea", 4, 25)}, .total = 90, .discount = 10, .paid = 50});
  }

 private slots:
  void initTestCase() { setUpRepository(); }
  void init() {
    resetRepository();
    seed("warehouses", {{{"id", "w1"}, {"name", "main"}, {"is_default", true}}});
    seed("persons", {customer("c1"), customer("c2")});
  }

  // Every partial return refunds the same share of a unit's price: the discount shrinks with the goods.
  void partialReturnsRefundOneShareForTheInvoicesLife() {
    const SaleInvoice sold = discountedSale();
    const QString lineId = *sold.items[0].id;
    QCOMPARE(balance("c1"), 40.0);

    const auto first = awaitTask(repo->returnSaleLine(lineId, 2, "2.0 قطعة"));
    QCOMPARE(first.refund, 45.0);
    QCOMPARE(first.fromDebt, 40.0);
    QCOMPARE(first.cashRefund, 5.0);
    SaleModel sale = storedSale(*sold.sale.id);
    QCOMPARE(sale.total, 45.0);
    QCOMPARE(sale.amountPaid, 45.0);
    QCOMPARE(sale.discount, 5.0);
    QVERIFY(sale.returnedAt && sale.updatedAt);
    QCOMPARE(sale.balanceAfter, 0.0);
    QCOMPARE(stock("tea"), 98.0);
    QCOMPARE(balance("c1"), 0.0);
    const QList<VaultTransactionModel> refunds = liveVault();
    QCOMPARE(refunds.size(), 2);
    QCOMPARE(refunds[1].amount, -5.0);
    QCOMPARE(refunds[1].type, QStringLiteral("sale_return"));
    QCOMPARE(refunds[1].title, QStringLiteral("مرتجع جزئي (نقد) - فاتورة A-1"));
    QCOMPARE(refunds[1].notes, QStringLiteral("مرتجع صنف: tea (كمية: 2.0 قطعة)"));
    QCOMPARE(refunds[1].invoiceId, sold.sale.id);
    QCOMPARE(cached("sale_items", lineId)->value("returned_quantity").toDouble(), 2.0);
    // The return travels as updates of the sale and the line, so other devices pull it.
    const QStringList sent = queuedTexts();
    QVERIFY(sent.filter(QRegularExpression("^sales update ")).size() == 1);
    QVERIFY(sent.filter(QRegularExpression("^sale_items update ")).size() == 1);

    const auto second = awaitTask(repo->returnSaleLine(lineId, 2, "2.0 قطعة"));
    QCOMPARE(second.refund, 45.0);
    QCOMPARE(second.cashRefund, 45.0);
    sale = storedSale(*sold.sale.id);
    QCOMPARE(sale.total, 0.0);
    QCOMPARE(sale.amountPaid, 0.0);
    QCOMPARE(stock("tea"), 100.0);
    QCOMPARE(vaultSum(), 0.0);
    QCOMPARE(balance("c1"), 0.0);
  }

  // Each return is recorded on its invoice with its time, the value it took back (its share of the discount
  // included), the profit of it and the cash it refunded; the returns recorded before stay as they were.
  void eachReturnIsRecorded() {
    seed("products", {product("tea", "Tea", 100)});
    SaleItemModel teas = line("tea", 4, 25);
    teas.costPrice = 10;
    const SaleInvoice sold = sell({.lines = {teas}, .total = 90, .discount = 10, .paid = 50});
    const QDateTime first(QDate(2024, 3, 11), QTime(10, 0));
    const QDateTime second(QDate(2024, 3, 12), QTime(11, 0));
    Clock::setFixed(first);
    awaitTask(repo->returnSaleLine(*sold.items[0].id, 1, "1"));
    Clock::setFixed(second);
    awaitTask(repo->returnSale(*sold.sale.id));
    Clock::reset();
    const QList<InvoiceReturn> expected{
        {.at = DateTime::fromQDateTime(first), .value = 22.5, .profit = 12.5, .paid = 0, .full = false},
        {.at = DateTime::fromQDateTime(second), .value = 67.5, .profit = 37.5, .paid = 50, .full = true}};
    QCOMPARE(storedSale(*sold.sale.id).returns, expected);
  }

  // A sale an older build returned in part has no record of it: its next return first records that one at its
  // returned_at, with what its stored fields tell went back.
  void anOlderReturnIsRecordedFirst() {
    seed("products", {product("tea", "Tea", 100)});
    SaleModel older;
    older.id = QStringLiteral("older");
    older.total = 75;
    older.amountPaid = 75;
    older.returnedAt = DateTime::fromQDateTime(QDateTime(QDate(2024, 3, 11), QTime(10, 0)));
    SaleItemModel teas = line("tea", 4, 25);
    teas.id = QStringLiteral("older-tea");
    teas.saleId = QStringLiteral("older");
    teas.costPrice = 10;
    teas.returnedQuantity = 1;
    seed("sales", {older.toMap()});
    seed("sale_items", {teas.toMap()});
    awaitTask(repo->returnSaleLine("older-tea", 1, "1"));
    const QList<InvoiceReturn> returns = storedSale("older").returns;
    QCOMPARE(returns.size(), 2);
    QCOMPARE(returns[0], (InvoiceReturn{.at = *older.returnedAt, .value = 25, .profit = 15, .paid = 25}));
    QCOMPARE(returns[1].value, 25.0);
    QCOMPARE(returns[1].at, *storedSale("older").returnedAt);
  }

  void fullyPaidPartialReturnRefundsInCash() {
    seed("products", {product("tea", "Tea", 100)});
    const SaleInvoice sold = sell({.lines = {line("tea", 4, 25)}, .total = 90, .discount = 10, .paid = 90});
    const auto returned = awaitTask(repo->returnSaleLine(*sold.items[0].id, 2, "2"));
    QCOMPARE(returned.cashRefund, 45.0);
    QCOMPARE(vaultSum(), 45.0);
  }

  // Refusals write nothing: not a queued operation more.
  void refusalsWriteNothing_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("reason");
    QTest::newRow("more than the open quantity") << "too many" << int(ReturnRefusal::QuantityTooLarge);
    QTest::newRow("nothing") << "zero" << int(ReturnRefusal::NothingToReturn);
    QTest::newRow("full return twice") << "return twice" << int(ReturnRefusal::AlreadyReturned);
    QTest::newRow("a line of a returned sale") << "line of returned" << int(ReturnRefusal::NotReturnable);
    QTest::newRow("cancel a returned sale") << "cancel returned" << int(ReturnRefusal::ReturnedNotCancellable);
    QTest::newRow("cancel twice") << "cancel twice" << int(ReturnRefusal::AlreadyCancelled);
    QTest::newRow("return a quotation") << "quotation" << int(ReturnRefusal::NotReturnable);
  }

  void refusalsWriteNothing() {
    QFETCH(QString, operation);
    QFETCH(int, reason);
    const SaleInvoice sold = discountedSale();
    const QString saleId = *sold.sale.id;
    const QString lineId = *sold.items[0].id;
    if (operation == u"return twice" || operation == u"line of returned" || operation == u"cancel returned")
      awaitTask(repo->returnSale(saleId));
    if (operation == u"cancel twice") awaitTask(repo->cancelSale(saleId));
    QString quotationId;
    if (operation == u"quotation") {
      SaleModel quotation;
      quotation.isQuotation = true;
      quotationId = *awaitTask(repo->addSale(quotation)).id;
    }
    const qsizetype before = queued().size();

    const auto refusal = [&]() -> std::exception_ptr {
      if (operation == u"too many") return failureOf(repo->returnSaleLine(lineId, 4.001, "x"));
      if (operation == u"zero") return failureOf(repo->returnSaleLine(lineId, 0, "x"));
      if (operation == u"return twice") return failureOf(repo->returnSale(saleId));
      if (operation == u"line of returned") return failureOf(repo->returnSaleLine(lineId, 1, "x"));
      if (operation == u"quotation") return failureOf(repo->returnSale(quotationId));
      return failureOf(repo->cancelSale(saleId));
    }();
    try {
      std::rethrow_exception(refusal);
    } catch (const ReturnRefusedError& error) {
      QCOMPARE(int(error.reason()), reason);
    }
    QCOMPARE(queued().size(), before);
  }

  // The tolerance lets a quantity typed from a rounded figure through.
  void returnsUpToTheOpenQuantity() {
    const SaleInvoice sold = discountedSale();
    awaitTask(repo->returnSaleLine(*sold.items[0].id, 1, "1"));
    awaitTask(repo->returnSaleLine(*sold.items[0].id, 3.00005, "3"));
    QVERIFY(failureOf(repo->returnSaleLine(*sold.items[0].id, 0.001, "x")));
  }

  // A full return after a partial one gives back the open quantity and the amount still paid.
  void fullReturnAfterPartialTakesBackWhatIsOpen() {
    const SaleInvoice sold = discountedSale();
    awaitTask(repo->returnSaleLine(*sold.items[0].id, 1, "1"));
    QCOMPARE(stock("tea"), 97.0);
    const auto returned = awaitTask(repo->returnSale(*sold.sale.id));
    QVERIFY(returned.invoice.isReturn);
    QCOMPARE(stock("tea"), 100.0);
    QCOMPARE(vaultSum(), 0.0);
    QCOMPARE(balance("c1"), 0.0);
    const QList<VaultTransactionModel> rows = liveVault();
    QCOMPARE(rows.last().title, QStringLiteral("استرجاع مبيعات A-1"));
    QCOMPARE(storedSale(*sold.sale.id).balanceAfter, 0.0);
  }

  // Stock goes back to the product the line names by id, whatever it is called now, and by the carton factor the
  // line was sold with.
  void stockReturnsByIdAndTheLinesFactor() {
    seed("products", {product("tea", "Tea", 100, 12)});
    const SaleInvoice sold = sell({.lines = {line("tea", 2, 60, true, 12)}, .total = 120, .paid = 120});
    QCOMPARE(stock("tea"), 76.0);
    QJsonObject renamed = *cached("products", "tea");
    renamed.insert("name", "Green tea");
    renamed.insert("conversion_factor", 6);
    seed("products", {renamed});
    const auto returned = awaitTask(repo->returnSaleLine(*sold.items[0].id, 1, "1.0 كرتونة"));
    QVERIFY(returned.unresolvedProducts.isEmpty());
    QCOMPARE(stock("tea"), 88.0);
  }

  // A line whose product is gone is reported, and the money is settled all the same.
  void aLineWithoutItsProductIsReported() {
    seed("products", {product("tea", "Tea", 100), product("mint", "Mint", 100)});
    const SaleInvoice sold = sell({.lines = {line("tea", 1, 25), line("mint", 1, 25)}, .total = 50, .paid = 50});
    QJsonObject gone = *cached("products", "mint");
    gone.insert("is_deleted", true);
    seed("products", {gone});
    const auto returned = awaitTask(repo->returnSale(*sold.sale.id));
    QCOMPARE(returned.unresolvedProducts, QStringList{"mint"});
    QCOMPARE(stock("tea"), 100.0);
    QCOMPARE(vaultSum(), 0.0);
  }

  // Only this sale's rows go: a row of another device's sale of the same number names its own sale, and an older
  // row known by its title alone counts only within this sale's customer.
  void cancellationArchivesOnlyTheSalesOwnRows() {
    seed("products", {product("tea", "Tea", 100)});
    const SaleInvoice mine = sell({.lines = {line("tea", 1, 25)}, .total = 25, .paid = 25, .prefix = {}, .serial = 5});
    const SaleInvoice theirs =
        sell({.lines = {line("tea", 1, 25)}, .total = 25, .paid = 25, .customer = "c2", .prefix = {}, .serial = 5});
    QCOMPARE(mine.sale.displayInvoiceNumber(), theirs.sale.displayInvoiceNumber());
    VaultTransactionModel older;
    older.id = QStringLiteral("older");
    older.title = QStringLiteral("فاتورة مبيعات 5");
    older.amount = 7;
    older.type = QStringLiteral("sale");
    older.personId = QStringLiteral("c2");
    seed("vault_transactions", {older.toMap()});

    awaitTask(repo->cancelSale(*mine.sale.id));
    QVERIFY(cached("sales", *mine.sale.id)->value("is_deleted").toBool());
    QCOMPARE(stock("tea"), 99.0);
    QStringList kept;
    for (const VaultTransactionModel& row : liveVault()) kept << row.id.value_or(QString());
    QCOMPARE(kept, (QStringList{*theirs.payment->id, "older"}));
    QCOMPARE(balance("c1"), 0.0);
  }

  // A partly returned sale cancelled: its refund rows go with its payment, so the vault and the customer stand as if
  // it had never been made.
  void cancellingAPartlyReturnedSaleUndoesItWhole() {
    const SaleInvoice sold = discountedSale();
    awaitTask(repo->returnSaleLine(*sold.items[0].id, 2, "2"));
    awaitTask(repo->cancelSale(*sold.sale.id));
    QCOMPARE(liveVault().size(), 0);
    QCOMPARE(stock("tea"), 100.0);
    QCOMPARE(balance("c1"), 0.0);
  }

  // The same operations on a purchase: the goods leave stock, and the supplier refunds the cash paid.
  void purchasesShareTheOperations() {
    seed("persons", {{{"id", "s1"}, {"name", "s1"}, {"type", "supplier"}, {"balance", 0}}});
    seed("products", {product("tea", "Tea", 0)});
    PurchaseItemModel bought;
    bought.productId = QStringLiteral("tea");
    bought.productName = QStringLiteral("Tea");
    bought.quantity = 10;
    bought.costPrice = 8;
    PurchaseModel purchase;
    purchase.total = 80;
    purchase.amountPaid = 80;
    purchase.supplierId = QStringLiteral("s1");
    VaultTransactionModel payment;
    payment.amount = -80;
    payment.type = QStringLiteral("purchase");
    payment.personId = QStringLiteral("s1");
    const PurchaseInvoice written =
        awaitTask(repo->performAtomicPurchaseInsertion(std::nullopt, {bought}, purchase, payment));
    QCOMPARE(stock("tea"), 10.0);

    const auto partial = awaitTask(repo->returnPurchaseLine(*written.items[0].id, 4, "4"));
    QCOMPARE(partial.cashRefund, 32.0);
    QCOMPARE(stock("tea"), 6.0);
    QCOMPARE(liveVault().last().amount, 32.0);
    QCOMPARE(liveVault().last().title, "مرتجع جزئي (نقد) - فاتورة شراء #" + *written.purchase.id);
    awaitTask(repo->returnPurchase(*written.purchase.id));
    QCOMPARE(stock("tea"), 0.0);
    QCOMPARE(vaultSum(), 0.0);
    const PurchaseModel returned = PurchaseModel::fromMap(*cached("purchases", *written.purchase.id));
    QVERIFY(returned.returnedAt);
    QCOMPARE(returned.returns.size(), 2);
    QCOMPARE(returned.returns[0].value, 32.0);
    QCOMPARE(returned.returns[0].paid, 32.0);
    QCOMPARE(returned.returns[1].value, 48.0);
    QCOMPARE(returned.returns[1].paid, 48.0);
    QVERIFY(returned.returns[1].full && !returned.returns[0].full);
    QCOMPARE(balance("s1"), 0.0);
  }

  // A purchase returned in full or cancelled takes its cost back out of the product's average: 10 held at 6 and 10
  // bought at 10 average 8, and taking those 10 out again leaves 6. With nothing left to average over, the cost
  // stays.
  void wholeReturnsTakeTheirCostBackOut_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<double>("held");
    QTest::addColumn<double>("costAfter");
    QTest::newRow("full return") << false << 10.0 << 6.0;
    QTest::newRow("cancellation") << true << 10.0 << 6.0;
    QTest::newRow("nothing left") << false << 0.0 << 10.0;
  }
  void wholeReturnsTakeTheirCostBackOut() {
    QFETCH(bool, cancel);
    QFETCH(double, held);
    QFETCH(double, costAfter);
    seed("persons", {{{"id", "s1"}, {"name", "s1"}, {"type", "supplier"}, {"balance", 0}}});
    QJsonObject tea = product("tea", "Tea", held);
    tea["cost_price"] = 6;
    seed("products", {tea});
    const PurchaseInvoice written = buy(10, 10);
    QCOMPARE(cached("products", "tea")->value("cost_price").toDouble(), held > 0 ? 8.0 : 10.0);
    if (cancel)
      awaitTask(repo->cancelPurchase(*written.purchase.id));
    else
      awaitTask(repo->returnPurchase(*written.purchase.id));
    QCOMPARE(stock("tea"), held);
    QCOMPARE(cached("products", "tea")->value("cost_price").toDouble(), costAfter);
  }

  // A purchase returned in full is settled: an edit of it is refused and writes nothing, also when the edit was
  // built from the purchase as it was before the return.
  void aReturnedPurchaseCannotBeEdited() {
    seed("persons", {{{"id", "s1"}, {"name", "s1"}, {"type", "supplier"}, {"balance", 0}}});
    seed("products", {product("tea", "Tea", 0)});
    const PurchaseInvoice written = buy(10, 8);
    awaitTask(repo->returnPurchase(*written.purchase.id));
    const qsizetype before = queued().size();
    try {
      std::rethrow_exception(
          failureOf(repo->performAtomicPurchaseUpdate(written.items, written.purchase, written.purchase)));
    } catch (const ReturnRefusedError& error) {
      QCOMPARE(error.reason(), ReturnRefusal::AlreadyReturned);
    }
    QCOMPARE(queued().size(), before);
    QCOMPARE(stock("tea"), 0.0);
  }
};

QTEST_GUILESS_MAIN(InvoiceReturnsTest)
#include "tst_invoice_returns.moc"
