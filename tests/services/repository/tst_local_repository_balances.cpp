/*
 * Checks how a person's balance is worked out from stored invoices and ledger rows, and how a new
 * ledger row records the balance before and after it. Each test seeds tables, runs one repository
 * call to its end, then compares three things: the returned value, the cached document and the
 * queue of unsent operations. Seeding leaves that queue empty, so what the tests find in it comes
 * from the call under test. Recalculating writes the person, while adding a ledger row reads the
 * person's stored balance and leaves it as it was.
 */
#include "repository_fixture.h"

namespace {

// The id doubles as the name. The fixed old "updated_at" lets a test see whether a recalculation
// stamped the record anew.
QJsonObject person(const QString& id, const QString& type, double opening, double balance) {
  return {{"id", id},           {"name", id},
          {"type", type},       {"opening_balance", opening},
          {"balance", balance}, {"updated_at", "2024-01-01T08:00:00.000"}};
}

// The row has no title, date or deleted flag, so it counts as live. The amount keeps the sign it
// is given, since several tests depend on negative amounts.
QJsonObject vaultRow(const QString& id, const QString& personId, const QString& type, double amount) {
  return {{"id", id}, {"person_id", personId}, {"type", type}, {"amount", amount}};
}

}  // namespace

// A person's balance from the ledger, and the balance snapshot of a new ledger row.
class LocalRepositoryBalancesTest : public QObject, public RepositoryFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { setUpRepository(); }
  // Runs before every test and every data row, so queue positions and sizes can be counted from
  // zero.
  void init() { resetRepository(); }

  // 100 opening + 300 for the sale - 200 paid + 20 debt increase - 10 discount = 210. The 200
  // stands both in the sale's "amount_paid" and in ledger row v1 but is taken off once; twice
  // would give 10. The quotation (50), the return (80), the deleted sale, the other customer's
  // sale and the deleted payment of 500 add nothing.
  void customerBalanceLeavesQuotationsAndReturnsOut() {
    seed("persons", {person("c1", "customer", 100, 0)});
    seed("sales", {{{"id", "s1"}, {"customer_id", "c1"}, {"total", 300}, {"amount_paid", 200}, {"serial_number", 1}},
                   {{"id", "q"}, {"customer_id", "c1"}, {"total", 50}, {"is_quotation", true}, {"serial_number", 2}},
                   {{"id", "r"}, {"customer_id", "c1"}, {"total", 80}, {"is_return", true}, {"serial_number", 3}},
                   {{"id", "d"}, {"customer_id", "c1"}, {"total", 999}, {"is_deleted", true}, {"serial_number", 4}},
                   {{"id", "o"}, {"customer_id", "c2"}, {"total", 999}, {"serial_number", 5}}});
    seed("vault_transactions",
         {vaultRow("v1", "c1", "sale", 200),
          vaultRow("v2", "c1", "debt_increase", 20),
          vaultRow("v3", "c1", "discount", 10),
          {{"id", "v4"}, {"person_id", "c1"}, {"type", "payment"}, {"amount", 500}, {"is_deleted", true}}});

    QCOMPARE(awaitTask(repo->recalculatePersonBalance("c1")), 210.0);
    QJsonObject stored = cached("persons", "c1").value();
    QCOMPARE(stored.value("balance").toDouble(), 210.0);
    // Both times are ISO text of the same layout, so comparing the strings compares the times.
    QVERIFY(stored.value("updated_at").toString() > QStringLiteral("2024-01-01T08:00:00.000"));
    // The balance travels alone: a name or phone edited on another device and not yet pulled here stays.
    const QJsonObject balanceKeys{{"balance", 210.0}, {"updated_at", stored.value("updated_at")}};
    QCOMPARE(queuedTexts(), QStringList{queuedOp("persons", "update", "c1", balanceKeys).text()});
  }

  // The typed records a list read built, the documents of records not read yet, and a ledger row that its reader
  // refuses (a number as its title) all count the same.
  void balanceFromTypedRecordsOrDocuments_data() {
    // The two flags are not combined in one row: the listing check expects three ledger rows, and
    // the refused row would be a fourth.
    QTest::addColumn<bool>("listedFirst");
    QTest::addColumn<bool>("unreadableRow");
    QTest::addColumn<double>("balance");
    QTest::newRow("documents") << false << false << 210.0;
    QTest::newRow("typed records") << true << false << 210.0;
    // The refused row is a debt increase of 5, so 210 becomes 215. A result of 210 here would mean
    // the row was dropped from the sum without notice.
    QTest::newRow("a row its reader refuses") << false << true << 215.0;
  }
  void balanceFromTypedRecordsOrDocuments() {
    QFETCH(bool, listedFirst);
    QFETCH(bool, unreadableRow);
    QFETCH(double, balance);
    seed("persons", {person("c1", "customer", 100, 0)});
    seed("sales", {{{"id", "s1"}, {"customer_id", "c1"}, {"total", 300}, {"amount_paid", 200}, {"serial_number", 1}},
                   {{"id", "q"}, {"customer_id", "c1"}, {"total", 50}, {"is_quotation", true}, {"serial_number", 2}},
                   {{"id", "r"}, {"customer_id", "c1"}, {"total", 80}, {"is_return", true}, {"serial_number", 3}}});
    QList<QJsonObject> rows{vaultRow("v1", "c1", "sale", 200), vaultRow("v2", "c1", "debt_increase", 20),
                            vaultRow("v3", "c1", "discount", 10)};
    if (unreadableRow) {
      QJsonObject row = vaultRow("v4", "c1", "debt_increase", 5);
      // The title is a number where the typed reader wants text, while the fields the balance
      // needs stay readable.
      row.insert("title", 5);
      rows << row;
    }
    seed("vault_transactions", rows);
    // Listing first makes the repository build its typed records before the balance is asked for.
    // Without it the sum starts from the stored documents.
    if (listedFirst) {
      QCOMPARE(awaitTask(repo->getSales()).size(), 3);
      QCOMPARE(awaitTask(repo->getTransactions()).size(), 3);
    }
    QCOMPARE(awaitTask(repo->recalculatePersonBalance("c1")), balance);
    QCOMPARE(cached("persons", "c1")->value("balance").toDouble(), balance);
  }

  // 0 opening + 500 purchase - 300 paid - 100 later payment = 100. Money going out to a supplier
  // is stored as a negative amount, yet it lowers what is owed. The return, the deleted purchase
  // and the other supplier's purchase stay out.
  void supplierBalance() {
    seed("persons", {person("v1", "supplier", 0, 0)});
    seed("purchases", {{{"id", "p1"}, {"supplier_id", "v1"}, {"total", 500}, {"amount_paid", 300}},
                       {{"id", "p2"}, {"supplier_id", "v1"}, {"total", 70}, {"is_return", true}},
                       {{"id", "p3"}, {"supplier_id", "v1"}, {"total", 999}, {"is_deleted", true}},
                       {{"id", "p4"}, {"supplier_id", "v2"}, {"total", 999}}});
    seed("vault_transactions", {vaultRow("t1", "v1", "purchase", -300), vaultRow("t2", "v1", "payment", -100)});
    QCOMPARE(awaitTask(repo->recalculatePersonBalance("v1")), 100.0);
    QCOMPARE(cached("persons", "v1")->value("balance").toDouble(), 100.0);
  }

  // The type gives the direction and the amount only its size: an increase stored as -30 adds 30,
  // a decrease stored as 10 takes 10 off, which leaves 20.
  void debtTypesMoveByTheirMagnitude() {
    seed("persons", {person("v1", "supplier", 0, 0)});
    seed("vault_transactions", {vaultRow("t1", "v1", "debt_increase", -30), vaultRow("t2", "v1", "debt_decrease", 10)});
    QCOMPARE(awaitTask(repo->recalculatePersonBalance("v1")), 20.0);
  }

  void balanceWithinAThousandthIsNotWritten_data() {
    QTest::addColumn<double>("stored");
    QTest::addColumn<bool>("written");
    QTest::newRow("same") << 210.0 << false;
    QTest::newRow("within a thousandth above") << 210.0009 << false;
    QTest::newRow("within a thousandth below") << 209.9991 << false;
    QTest::newRow("two thousandths off") << 210.002 << true;
  }
  // With an opening balance of 210 and no invoices or ledger rows, the ledger gives exactly 210.
  // That value is returned in each case, but a stored 210.0009 stays as it is and queues nothing,
  // while 210.002 is replaced and queued once.
  void balanceWithinAThousandthIsNotWritten() {
    QFETCH(double, stored);
    QFETCH(bool, written);
    seed("persons", {person("c1", "customer", 210, stored)});
    QCOMPARE(awaitTask(repo->recalculatePersonBalance("c1")), 210.0);
    QCOMPARE(queued().size(), written ? 1 : 0);
    QCOMPARE(cached("persons", "c1")->value("balance").toDouble(), written ? 210.0 : stored);
  }

  // The deleted person's opening balance of 40 is not returned, and neither call queues a write.
  void unknownOrDeletedPersonIsZero() {
    seed("persons", {{{"id", "gone"}, {"name", "x"}, {"opening_balance", 40}, {"is_deleted", true}}});
    QCOMPARE(awaitTask(repo->recalculatePersonBalance("gone")), 0.0);
    QCOMPARE(awaitTask(repo->recalculatePersonBalance("missing")), 0.0);
    QVERIFY(queued().isEmpty());
  }

  // The start is 50 in each row. Discounts, payments and debt decreases lower it, debt increases
  // and refunds raise it, whatever the sign of the amount: a supplier payment of -30 gives 20,
  // just as a customer payment of 30 does.
  void snapshotOfANewLedgerRow_data() {
    QTest::addColumn<QString>("personType");
    QTest::addColumn<QString>("rowType");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("balanceAfter");
    QTest::newRow("customer discount") << "customer"
                                       << "discount" << 10.0 << 40.0;
    QTest::newRow("supplier discount") << "supplier"
                                       << "discount" << -10.0 << 40.0;
    QTest::newRow("customer payment") << "customer"
                                      << "payment" << 30.0 << 20.0;
    QTest::newRow("supplier payment") << "supplier"
                                      << "payment" << -30.0 << 20.0;
    QTest::newRow("debt increase") << "customer"
                                   << "debt_increase" << -20.0 << 70.0;
    QTest::newRow("debt decrease") << "supplier"
                                   << "debt_decrease" << 5.0 << 45.0;
    QTest::newRow("customer refund") << "customer"
                                     << "sale_return" << -15.0 << 65.0;
    QTest::newRow("supplier refund") << "supplier"
                                     << "purchase_return" << 15.0 << 65.0;
  }
  void snapshotOfANewLedgerRow() {
    QFETCH(QString, personType);
    QFETCH(QString, rowType);
    QFETCH(double, amount);
    QFETCH(double, balanceAfter);
    seed("persons", {person("p", personType, 0, 50)});
    VaultTransactionModel row;
    row.personId = QStringLiteral("p");
    row.type = rowType;
    row.amount = amount;
    awaitTask(repo->addTransaction(row));

    // value(0) yields an empty operation when nothing was queued, so the comparisons below fail
    // instead of reading past the end of the list.
    const QueuedOperation operation = queued().value(0);
    QCOMPARE(operation.table, QStringLiteral("vault_transactions"));
    QCOMPARE(operation.operation, QStringLiteral("upsert"));
    // The queued payload must equal the cached row, snapshot fields included, so the backend
    // receives what this device shows.
    QCOMPARE(operation.payload, cached("vault_transactions", operation.recordId).value());
    QCOMPARE(operation.payload.value("previous_balance").toDouble(), 50.0);
    QCOMPARE(operation.payload.value("balance_after").toDouble(), balanceAfter);
    QCOMPARE(cached("persons", "p")->value("balance").toDouble(), 50.0);  // the caller recalculates
  }

  // Three adds share one queue, so positions 0, 1 and 2 below follow the order of the calls. The
  // first row brings its own previous balance of 70, and a payment of 10 gives 60; starting from
  // the person's stored 50 would give 40.
  void snapshotKeepsWhatTheRowAlreadyHas() {
    seed("persons", {person("p", "customer", 0, 50)});
    VaultTransactionModel row;
    row.personId = QStringLiteral("p");
    row.type = QStringLiteral("payment");
    row.amount = 10;
    row.previousBalance = 70;
    awaitTask(repo->addTransaction(row));
    QCOMPARE(queued().value(0).payload.value("balance_after").toDouble(), 60.0);

    // With both snapshot fields set, they are stored as given, although a payment of 10 from 1
    // does not lead to 2.
    row.id.reset();
    row.previousBalance = 1;
    row.balanceAfter = 2;
    awaitTask(repo->addTransaction(row));
    QCOMPARE(queued().value(1).payload.value("previous_balance").toDouble(), 1.0);
    QCOMPARE(queued().value(1).payload.value("balance_after").toDouble(), 2.0);

    // A person who is not in the store has no balance to start from, so the row is still queued
    // but without "balance_after".
    row.personId = QStringLiteral("missing");
    row.previousBalance.reset();
    row.balanceAfter.reset();
    awaitTask(repo->addTransaction(row));
    QVERIFY(!queued().value(2).payload.contains("balance_after"));
  }
};

QTEST_GUILESS_MAIN(LocalRepositoryBalancesTest)
#include "tst_local_repository_balances.moc"
