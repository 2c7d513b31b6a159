#include "core/clock.h"
#include "presentation/purchases/register/purchases_controller.h"
#include "repository_fixture.h"
#include "services/invoices/invoice_returns.h"

// The purchases register on a real store: its filters and figures, and full returns, partial returns and
// cancellations, each one transaction that refuses what cannot be done.
class PurchasesControllerTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  std::unique_ptr<PurchasesController> m_controller;
  QStringList m_messages;

  PurchasesController& register_() { return *m_controller; }

  // A purchase of `quantity` tea at `cost` from `supplier` with `discount` taken off, `paid` of it paid in cash.
  PurchaseInvoice buy(const QString& supplier, double quantity, double cost, double paid, double discount = 0,
                      std::optional<QString> reference = std::nullopt,
                      DateTime date = DateTime::fromQDateTime(Clock::now())) {
    PurchaseItemModel line;
    line.productId = QStringLiteral("tea");
    line.productName = QStringLiteral("Tea");
    line.quantity = quantity;
    line.costPrice = cost;
    PurchaseModel purchase;
    purchase.supplierId = supplier;
    purchase.referenceNumber = reference;
    purchase.date = date;
    purchase.discount = discount;
    purchase.total = quantity * cost - discount;
    purchase.amountPaid = paid;
    purchase.paymentType = paid <= 0 ? QStringLiteral("credit") : QStringLiteral("cash");
    std::optional<VaultTransactionModel> payment;
    if (paid > 0) {
      payment.emplace();
      payment->amount = -paid;
      payment->type = QStringLiteral("purchase");
      payment->personId = supplier;
    }
    return awaitTask(repo->performAtomicPurchaseInsertion(std::nullopt, {line}, purchase, payment));
  }
  double balance(const QString& id) { return awaitTask(repo->recalculatePersonBalance(id)); }
  double stock() { return cached("products", "tea")->value("stock").toDouble(); }
  PurchaseModel stored(const QString& id) { return PurchaseModel::fromMap(*cached("purchases", id)); }
  QList<VaultTransactionModel> liveRows() {
    QList<VaultTransactionModel> rows;
    for (const QJsonObject& row : cachedTable("vault_transactions"))
      if (!row.value("is_deleted").toBool()) rows << VaultTransactionModel::fromMap(row);
    return rows;
  }

 private slots:
  void initTestCase() { setUpRepository(); }
  void init() {
    resetRepository();
    Clock::reset();
    m_messages.clear();
    seed("warehouses", {{{"id", "w1"}, {"name", "main"}, {"is_default", true}}});
    seed("persons", {{{"id", "s1"}, {"name", "Nour Trading"}, {"type", "supplier"}, {"balance", 0}},
                     {{"id", "s2"}, {"name", "Ali"}, {"type", "supplier"}, {"balance", 0}}});
    seed("products", {{{"id", "tea"}, {"name", "Tea"}, {"price", 15}, {"cost_price", 10}, {"stock", 100}}});
    m_controller =
        std::make_unique<PurchasesController>(PurchasesServices{.repository = *repo, .mayBuy = [] { return true; }});
    connect(m_controller.get(), &PurchasesController::messageShown, this,
            [this](const QString& title, const QString& message) { m_messages << title + ": " + message; });
  }
  void cleanup() {
    m_controller.reset();
    Clock::reset();
  }

  // The search finds a supplier's purchases by the lower-cased name and filters once per burst of typing; the
  // "partial" chip keeps a cash purchase paid in part; the figures add up the live tab only.
  void searchFiltersAndFigures() {
    buy("s1", 10, 10, 100);
    buy("s1", 5, 10, 20);  // stored as cash, paid in part
    buy("s2", 3, 10, 0);
    const PurchaseInvoice returned = buy("s2", 2, 10, 0);
    awaitTask(repo->returnPurchase(*returned.purchase.id));
    awaitTask(register_().fetchPurchases());
    QCOMPARE(register_().filteredPurchases().size(), 3);
    QCOMPARE(register_().returnedOrDeletedPurchases().size(), 1);
    QCOMPARE(register_().statTotal(), 180.0);
    QCOMPARE(register_().statPaid(), 120.0);
    QCOMPARE(register_().statRemaining(), 60.0);

    Clock::setFixed(QDateTime::currentDateTime());
    awaitTask(register_().reloadsSettled());
    // A reload the store's later jobs start (a balance, a snapshot) filters once too; only the typing is counted.
    const int reloads = register_().reloadCount();
    const int runs = register_().filterRuns();
    const auto typedRuns = [&] { return register_().filterRuns() - (register_().reloadCount() - reloads); };
    register_().setSearchQuery("N");
    register_().setSearchQuery("NO");
    register_().setSearchQuery(" nour ");
    Clock::advance(PurchasesController::kSearchDebounce.count() - 1);
    QCoreApplication::processEvents();
    QCOMPARE(typedRuns(), runs);
    Clock::advance(1);
    QTRY_COMPARE(typedRuns(), runs + 1);
    QCOMPARE(register_().filteredPurchases().size(), 2);
    QCOMPARE(register_().statTotal(), 150.0);

    register_().filterPurchasesByPaymentType("partial");
    QCOMPARE(register_().filteredPurchases().size(), 1);
    QCOMPARE(register_().filteredPurchases()[0].paymentType, QStringLiteral("cash"));
    QCOMPARE(register_().statRemaining(), 30.0);
  }

  // A full return refunds what was paid and lowers the balance by what remained; a credit purchase writes no row
  // and lowers the balance by its total. A second return is refused, from a stale record too.
  void fullReturns_data() {
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("balanceChange");
    QTest::newRow("partly paid") << 40.0 << -60.0;
    QTest::newRow("on credit") << 0.0 << -100.0;
  }
  void fullReturns() {
    QFETCH(double, paid);
    QFETCH(double, balanceChange);
    const PurchaseInvoice bought = buy("s1", 10, 10, paid);
    const double before = balance("s1");
    const qsizetype rows = liveRows().size();
    QVERIFY(awaitTask(register_().returnPurchase(bought.purchase)));
    QCOMPARE(stock(), 100.0);
    QCOMPARE(balance("s1"), before + balanceChange);
    if (paid > 0) {
      QCOMPARE(liveRows().size(), rows + 1);
      QCOMPARE(liveRows().last().amount, 40.0);
      QCOMPARE(liveRows().last().invoiceId, bought.purchase.id);
    } else {
      QCOMPARE(liveRows().size(), rows);
    }
    QCOMPARE(register_().returnedOrDeletedPurchases().size(), 1);

    QVERIFY(!awaitTask(register_().returnPurchase(bought.purchase)));
    QCOMPARE(m_messages.last(), QStringLiteral("خطأ: هذه الفاتورة مسترجعة بالفعل"));
    QVERIFY(!awaitTask(register_().returnPurchase(stored(*bought.purchase.id))));
    QCOMPARE(m_messages.last(), QStringLiteral("تنبيه: هذه الفاتورة مُرتجَعة بالفعل"));
    QCOMPARE(stock(), 100.0);
  }

  // 2 of 10 at 10 on a purchase of 90 after a discount of 10, 50 paid: the value 18 comes off the unpaid 40.
  // Five such returns end at 0, the last ones refunding cash; a product renamed since still leaves stock.
  void partialReturnsShareOneRatio() {
    const PurchaseInvoice bought = buy("s1", 10, 10, 50, 10);
    const QString id = *bought.purchase.id;
    seed("products", {{{"id", "tea"}, {"name", "Green tea"}, {"price", 15}, {"cost_price", 10}, {"stock", 110}}});
    const qsizetype rows = liveRows().size();
    PurchaseItemModel line = bought.items[0];
    QVERIFY(awaitTask(register_().processItemPartialReturn(line, "baseUnit", 2, 2)));
    QCOMPARE(stored(id).total, 72.0);
    QCOMPARE(stored(id).amountPaid, 50.0);
    QCOMPARE(liveRows().size(), rows);
    QCOMPARE(stock(), 108.0);
    QCOMPARE(m_messages.last(), QStringLiteral("نجاح: تم إرجاع 2 قطعة من Tea بنجاح"));
    for (int i = 1; i < 5; ++i) {
      line.returnedQuantity = 2 * i;
      QVERIFY(awaitTask(register_().processItemPartialReturn(line, "baseUnit", 2, 2)));
    }
    QCOMPARE(stored(id).total, 0.0);
    QCOMPARE(stored(id).amountPaid, 0.0);
    QCOMPARE(stock(), 100.0);
    QCOMPARE(balance("s1"), 0.0);
    line.returnedQuantity = 10;
    QVERIFY(!awaitTask(register_().processItemPartialReturn(line, "baseUnit", 1, 1)));
    QCOMPARE(m_messages.last(), QStringLiteral("خطأ: الكمية المرتجعة أكبر من الكمية المتاحة"));
  }

  // Two suppliers' purchases share a reference: cancelling one archives its own payment row only.
  void cancellationRemovesItsOwnRowsOnly() {
    const PurchaseInvoice mine = buy("s1", 2, 10, 20, 0, QStringLiteral("R-1"));
    const PurchaseInvoice theirs = buy("s2", 3, 10, 30, 0, QStringLiteral("R-1"));
    QVERIFY(awaitTask(register_().deletePurchase(mine.purchase)));
    const QList<VaultTransactionModel> rows = liveRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].invoiceId, theirs.purchase.id);
    QCOMPARE(stock(), 103.0);
    QCOMPARE(balance("s1"), 0.0);
    QCOMPARE(balance("s2"), 0.0);
    QVERIFY(!awaitTask(register_().deletePurchase(mine.purchase)));
    QCOMPARE(m_messages.last(), QStringLiteral("خطأ: هذه الفاتورة محذوفة بالفعل"));
  }
};

QTEST_GUILESS_MAIN(PurchasesControllerTest)
#include "tst_purchases_controller.moc"
