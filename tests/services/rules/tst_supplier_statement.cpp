#include <QRandomGenerator>

#include "repository_fixture.h"
#include "services/rules/supplier_statement.h"

namespace {

DateTime at(int month, int day, int hour, int minute = 0, int second = 0, int millisecond = 0) {
  return DateTime::fromQDateTime(QDateTime(QDate(2024, month, day), QTime(hour, minute, second, millisecond)));
}

PurchaseModel purchaseOf(const QString& id, double total, const DateTime& date) {
  PurchaseModel purchase;
  purchase.id = id;
  purchase.total = total;
  purchase.date = date;
  purchase.supplierId = QStringLiteral("s1");
  return purchase;
}

VaultTransactionModel rowOf(const QString& type, double amount, const DateTime& date, const QString& title = {}) {
  VaultTransactionModel row;
  row.type = type;
  row.amount = amount;
  row.date = date;
  row.title = title;
  row.personId = QStringLiteral("s1");
  return row;
}

}  // namespace

// A supplier's statement: the lines and the opening balance by one rule, so that it ends on the balance the store
// recalculates, and periods chain (one period's final is the next one's opening).
class SupplierStatementTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  // Months of random trade with one supplier through the repository: purchases paid in cash, in part or on
  // credit, payments, earned discounts, debt rows, full and partial returns and cancellations.
  void trade(QRandomGenerator& random) {
    QStringList purchases;
    QStringList lines;
    for (int step = 0; step < 24; ++step) {
      const DateTime date = at(1 + random.bounded(6), 1 + random.bounded(28), random.bounded(24), random.bounded(60));
      const int kind = random.bounded(8);
      if (kind <= 2 || purchases.isEmpty()) {
        PurchaseItemModel line;
        line.productId = QStringLiteral("tea");
        line.productName = QStringLiteral("Tea");
        line.quantity = 1 + random.bounded(10);
        line.costPrice = 1 + random.bounded(40) / 4.0;
        PurchaseModel purchase;
        purchase.supplierId = QStringLiteral("s1");
        purchase.date = date;
        purchase.discount = random.bounded(3);
        purchase.total = line.quantity * line.costPrice - purchase.discount;
        purchase.amountPaid = kind == 0 ? purchase.total : kind == 1 ? purchase.total / 2 : 0;
        std::optional<VaultTransactionModel> payment;
        if (purchase.amountPaid > 0) payment = rowOf(QStringLiteral("purchase"), -purchase.amountPaid, date);
        const PurchaseInvoice written =
            awaitTask(repo->performAtomicPurchaseInsertion(std::nullopt, {line}, purchase, payment));
        purchases << *written.purchase.id;
        lines << *written.items[0].id;
      } else if (kind == 3) {
        awaitTask(repo->addTransaction(rowOf(QStringLiteral("payment"), -(1 + random.bounded(30)), date)));
      } else if (kind == 4) {
        const QString type = random.bounded(3) == 0   ? QStringLiteral("discount")
                             : random.bounded(2) == 0 ? QStringLiteral("debt_increase")
                                                      : QStringLiteral("debt_decrease");
        awaitTask(repo->addTransaction(rowOf(type, type == u"discount" ? -2.5 : 7.25, date)));
      } else {
        // Refused returns (a returned or cancelled purchase, too much of a line) write nothing; they are part of
        // the trade.
        const int which = random.bounded(int(purchases.size()));
        const auto attempt = [&]() -> std::exception_ptr {
          if (kind == 5) return failureOf(repo->returnPurchase(purchases[which]));
          if (kind == 6) return failureOf(repo->returnPurchaseLine(lines[which], 1, QStringLiteral("1")));
          return failureOf(repo->cancelPurchase(purchases[which]));
        };
        attempt();
      }
    }
  }

  AccountStatement statementOf(const std::optional<Period>& period) {
    const QList<PurchaseModel> purchases = awaitTask(repo->getPurchases(QStringLiteral("s1"), true));
    const QList<VaultTransactionModel> rows = awaitTask(repo->getTransactions(QStringLiteral("s1"), true));
    return AccountStatements::build(25, SupplierStatement::items(purchases, rows),
                                    SupplierStatement::returns(purchases), period);
  }

 private slots:
  void initTestCase() { setUpRepository(); }
  void init() {
    resetRepository();
    seed("warehouses", {{{"id", "w1"}, {"name", "main"}, {"is_default", true}}});
    seed("persons", {{{"id", "s1"}, {"name", "Nour"}, {"type", "supplier"}, {"opening_balance", 25}, {"balance", 25}}});
    seed("products", {{{"id", "tea"}, {"name", "Tea"}, {"price", 15}, {"cost_price", 8}, {"stock", 500}}});
  }

  void endsOnTheRecalculatedBalanceAndPeriodsChain_data() {
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 7u, 42u, 2024u}) QTest::newRow(qPrintable(QString::number(seed))) << seed;
  }
  void endsOnTheRecalculatedBalanceAndPeriodsChain() {
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    trade(random);
    const double balance = awaitTask(repo->recalculatePersonBalance(QStringLiteral("s1")));
    const AccountStatement whole = statementOf(std::nullopt);
    QCOMPARE(whole.opening, 25.0);
    QVERIFY2(qAbs(whole.final - balance) < 1e-6, qPrintable(QString("%1 != %2").arg(whole.final).arg(balance)));

    // Cut the history at random days into periods that follow each other.
    QList<QDate> cuts{QDate(2023, 12, 1)};
    for (int i = 0; i < 4; ++i) cuts << cuts.last().addDays(1 + random.bounded(60));
    double opening = 25;
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
      const AccountStatement part = statementOf(Periods::days(cuts[i], cuts[i + 1].addDays(-1)));
      QVERIFY(qAbs(part.opening - opening) < 1e-6);
      double lines = 0;
      for (const StatementItemModel& item : part.items) lines += item.change();
      QVERIFY(qAbs(part.opening + lines - part.final) < 1e-6);
      opening = part.final;
    }
    const AccountStatement rest = statementOf(Period{cuts.last().startOfDay(), std::nullopt});
    QVERIFY(qAbs(rest.opening - opening) < 1e-6);
    QVERIFY(qAbs(rest.final - balance) < 1e-6);
  }

  // Lines of the same moment: the invoice, then the payment, then the refund; a returned purchase is a line when it
  // was bought and a line when it was returned, and its short number stands for its id in the rows' titles.
  void sameMomentLinesAndReturns() {
    const DateTime noon = at(3, 2, 12);
    PurchaseModel returned = purchaseOf(QStringLiteral("abcdef1234567890"), 40, at(3, 1, 9));
    returned.isReturn = true;
    returned.amountPaid = 40;
    returned.returnedAt = noon;
    const PurchaseModel bought = purchaseOf(QStringLiteral("p2"), 100, noon);
    const QList<VaultTransactionModel> rows{
        rowOf(QStringLiteral("purchase_return"), 40, noon, QStringLiteral("إرجاع فاتورة شراء #abcdef1234567890")),
        rowOf(QStringLiteral("payment"), -30, noon, QStringLiteral("تسديد للمورد: Nour")),
        rowOf(QStringLiteral("purchase"), -40, at(3, 1, 9), QStringLiteral("فاتورة شراء #abcdef12"))};
    const AccountStatement statement =
        AccountStatements::build(0, SupplierStatement::items({bought, returned}, rows),
                                 SupplierStatement::returns({bought, returned}), Periods::day(QDate(2024, 3, 2)));
    QStringList kinds;
    for (const StatementItemModel& item : statement.items) kinds << item.kind;
    QCOMPARE(kinds, (QStringList{"فاتورة", "مرتجع", "دفعة", "استرداد نقدي"}));
    QCOMPARE(statement.items[1].debit, 40.0);
    QCOMPARE(statement.items[3].description, QStringLiteral("إرجاع فاتورة شراء #abcdef12"));
    // Bought for 40 and paid the same morning.
    QCOMPARE(statement.opening, 0.0);
    QCOMPARE(statement.final, 70.0);
    QCOMPARE(statement.returns.size(), 1);
    QCOMPARE(statement.returns[0].invoiceNumber, QStringLiteral("#abcdef12"));
    QCOMPARE(statement.returns[0].settlementMethod, QStringLiteral("استرداد نقدي من المورد"));
  }

  // 1 to 3 March holds its first and last millisecond, not the ones around it, which count before or after.
  void marchBoundaries() {
    const QList<PurchaseModel> purchases{
        purchaseOf("a", 1, at(2, 29, 23, 59, 59, 999)), purchaseOf("b", 10, at(3, 1, 0)),
        purchaseOf("c", 100, at(3, 3, 23, 59, 59, 999)), purchaseOf("d", 1000, at(3, 4, 0))};
    const AccountStatement march = AccountStatements::build(0, SupplierStatement::items(purchases, {}), {},
                                                            Periods::days(QDate(2024, 3, 1), QDate(2024, 3, 3)));
    QCOMPARE(march.opening, 1.0);
    QCOMPARE(march.items.size(), 2);
    QCOMPARE(march.final, 111.0);
    QCOMPARE(AccountStatements::balanceBefore(0, SupplierStatement::items(purchases, {}), at(3, 4, 0)), 111.0);
  }
};

QTEST_GUILESS_MAIN(SupplierStatementTest)
#include "tst_supplier_statement.moc"
