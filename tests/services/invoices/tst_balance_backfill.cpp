#include "repository_fixture.h"

namespace {

QString day(int d) {
  return QStringLiteral("2024-03-0%1T10:00:00").arg(d);
}

QJsonObject invoice(const QString& id, const QString& personKey, const QJsonValue& person, int d, double total,
                    double paid, bool isReturn = false) {
  return {{"id", id},       {personKey, person},   {"date", day(d)},
          {"total", total}, {"amount_paid", paid}, {"is_return", isReturn}};
}

QJsonObject row(const QString& id, const QJsonValue& person, int d, const QString& type, double amount,
                const QString& notes = {}) {
  QJsonObject result{{"id", id},     {"person_id", person}, {"date", day(d)},
                     {"type", type}, {"amount", amount},    {"title", "row"}};
  if (!notes.isEmpty()) result.insert("notes", notes);
  return result;
}

QJsonObject person(const QString& id, const QString& type, double opening) {
  return {{"id", id}, {"name", id}, {"type", type}, {"opening_balance", opening}, {"balance", 0}};
}

// The customer history of the worked example: opening 50, a sale with its own payment row, a payment, a debt
// increase and a discount on one day, and a return.
void seedCustomerHistory(RepositoryFixture& fixture) {
  fixture.seed("persons", {person("c1", "customer", 50)});
  fixture.seed("sales",
               {invoice("s1", "customer_id", "c1", 1, 100, 30), invoice("r1", "customer_id", "c1", 4, 40, 0, true)});
  fixture.seed("vault_transactions", {row("v1", "c1", 1, "sale", 30, "s1"), row("v2", "c1", 2, "payment", 20),
                                      row("v3b", "c1", 3, "debt_increase", 15), row("v3a", "c1", 3, "discount", 5)});
}

}  // namespace

// Filling in the balance snapshots that records lack, by replaying each person's history with the same effects as
// the balance recalculation, so that invoices print the balance the account shows.
class BalanceBackfillTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  std::pair<double, double> snapshot(const QString& table, const QString& id) {
    const QJsonObject document = cached(table, id).value();
    return {document.value("previous_balance").toDouble(), document.value("balance_after").toDouble()};
  }

 private slots:
  void initTestCase() { setUpRepository(); }
  void init() { resetRepository(); }

  void workedExample() {
    seedCustomerHistory(*this);
    awaitTask(repo->backfillHistoricalInvoiceSnapshots());
    QCOMPARE(snapshot("sales", "s1"), std::pair(50.0, 120.0));
    QVERIFY(!cached("vault_transactions", "v1")->contains("previous_balance"));
    QCOMPARE(snapshot("vault_transactions", "v2"), std::pair(120.0, 100.0));
    QCOMPARE(snapshot("vault_transactions", "v3b"), std::pair(100.0, 115.0));
    QCOMPARE(snapshot("vault_transactions", "v3a"), std::pair(115.0, 110.0));
    // A returned invoice moves the balance by nothing, as in the recalculation.
    QCOMPARE(snapshot("sales", "r1"), std::pair(110.0, 110.0));
    QCOMPARE(awaitTask(repo->recalculatePersonBalance("c1")), 110.0);
    QCOMPARE(queued().size(), 1);  // the recalculation's own write: the backfill queues nothing
  }

  void existingSnapshotsStayAndStillCount() {
    seedCustomerHistory(*this);
    QJsonObject first = invoice("s1", "customer_id", "c1", 1, 100, 30);
    first.insert("previous_balance", 10);
    first.insert("balance_after", 20);
    seed("sales", {first});
    awaitTask(repo->backfillHistoricalInvoiceSnapshots());
    QCOMPARE(snapshot("sales", "s1"), std::pair(10.0, 20.0));
    QCOMPARE(snapshot("vault_transactions", "v2"), std::pair(120.0, 100.0));
  }

  // Readers start the backfill when they meet a record without its snapshot, until it has completed in this run: a
  // reader of one record waits for it, a list reader is answered first and the walk follows.
  void readersStartTheBackfill() {
    seedCustomerHistory(*this);
    const std::optional<SaleModel> sale = awaitTask(repo->getSale("s1"));
    QCOMPARE(sale->previousBalance, 50.0);
    QCOMPARE(sale->balanceAfter, 120.0);

    seed("vault_transactions", {row("v9", "c1", 5, "payment", 10)});
    QVERIFY(!awaitTask(repo->getTransactions())[0].previousBalance);
    repo->resetMaintenanceFlags();
    QVERIFY(!awaitTask(repo->getTransactions())[0].previousBalance);
    QTRY_VERIFY(cached("vault_transactions", "v9")->contains("previous_balance"));
    const QList<VaultTransactionModel> rows = awaitTask(repo->getTransactions());
    QCOMPARE(rows[0].id, QStringLiteral("v9"));
    QCOMPARE(rows[0].previousBalance, 110.0);
    QCOMPARE(rows[0].balanceAfter, 100.0);
  }

  // A reader of one record that meets it while a walk is under way waits for the whole walk: the record may come
  // slices after the one running.
  void aRecordReadDuringAWalkWaitsForIt() {
    QList<QJsonObject> walkIns;
    for (qsizetype i = 0; i < 2 * SnapshotBackfill::kMarksPerSlice; ++i)
      walkIns << invoice(QStringLiteral("walk-in-%1").arg(i), "customer_id", QJsonValue(), 1, 10, 10);
    seed("sales", walkIns);
    seedCustomerHistory(*this);
    QCoro::Task<> walk = repo->backfillHistoricalInvoiceSnapshots();
    const std::optional<SaleModel> sale = awaitTask(repo->getSale("s1"));
    QCOMPARE(sale->previousBalance, 50.0);
    awaitTask(std::move(walk));
  }

  void walkInInvoices() {
    seed("sales", {invoice("cash", "customer_id", QJsonValue(), 1, 80, 80),
                   invoice("back", "customer_id", QJsonValue(), 2, 40, 0, true)});
    awaitTask(repo->backfillHistoricalInvoiceSnapshots());
    QCOMPARE(snapshot("sales", "cash"), std::pair(0.0, 0.0));
    QCOMPARE(snapshot("sales", "back"), std::pair(0.0, -40.0));
  }

  void lastSnapshotIsTheRecalculatedBalance_data() {
    QTest::addColumn<QString>("personId");
    QTest::addColumn<QString>("lastTable");
    QTest::addColumn<QString>("lastId");
    QTest::addColumn<double>("balance");
    QTest::newRow("customer") << "c1"
                              << "sales"
                              << "r1" << 110.0;
    // 500, less its payment row of 300 (found by its title) and a payment of 100, less a debt decrease of 10,
    // plus a supplier's refund of 40 (by its ledger sign); the returned purchase counts nothing.
    QTest::newRow("supplier") << "s1"
                              << "vault_transactions"
                              << "sv4" << 130.0;
    // 60, a returned sale and its payment of 25, a refund of 30, a deposit naming a deleted sale (so counted
    // alone), and a debt increase of magnitude 10.
    QTest::newRow("customer with returns and deleted records") << "c2"
                                                               << "vault_transactions"
                                                               << "cv5" << 55.0;
  }
  void lastSnapshotIsTheRecalculatedBalance() {
    QFETCH(QString, personId);
    QFETCH(QString, lastTable);
    QFETCH(QString, lastId);
    QFETCH(double, balance);
    seedCustomerHistory(*this);
    seed("persons", {person("s1", "supplier", 0), person("c2", "customer", 0)});
    seed("purchases",
         {invoice("p1", "supplier_id", "s1", 1, 500, 300), invoice("p2", "supplier_id", "s1", 2, 70, 0, true)});
    QJsonObject purchaseRow = row("sv1", "s1", 1, "purchase", -300);
    purchaseRow.insert("title", "فاتورة شراء #p1");
    QJsonObject deletedSale = invoice("cs3", "customer_id", "c2", 3, 1000, 0);
    deletedSale.insert("is_deleted", true);
    QJsonObject quotation = invoice("cq", "customer_id", "c2", 3, 500, 0);
    quotation.insert("is_quotation", true);
    QJsonObject deletedRow = row("cv4", "c2", 4, "payment", 7);
    deletedRow.insert("is_deleted", true);
    seed("sales", {invoice("cs1", "customer_id", "c2", 1, 60, 0), invoice("cs2", "customer_id", "c2", 2, 25, 25, true),
                   deletedSale, quotation});
    seed("vault_transactions",
         {purchaseRow, row("sv2", "s1", 2, "payment", -100), row("sv3", "s1", 3, "debt_decrease", 10),
          row("sv4", "s1", 4, "purchase_return", 40), row("cv1", "c2", 2, "sale", 25, "cs2"),
          row("cv2", "c2", 2, "sale_return", -30), row("cv3", "c2", 3, "deposit", 20, "cs3"), deletedRow,
          row("cv5", "c2", 5, "debt_increase", -10)});

    awaitTask(repo->backfillHistoricalInvoiceSnapshots());
    QCOMPARE(cached(lastTable, lastId)->value("balance_after").toDouble(), balance);
    QCOMPARE(awaitTask(repo->recalculatePersonBalance(personId)), balance);
    // Quotations and deleted records get no snapshot.
    QVERIFY(!cached("sales", "cq")->contains("previous_balance"));
    QVERIFY(!cached("sales", "cs3")->contains("previous_balance"));
    QVERIFY(!cached("vault_transactions", "cv4")->contains("previous_balance"));
  }
};

QTEST_GUILESS_MAIN(BalanceBackfillTest)
#include "tst_balance_backfill.moc"
