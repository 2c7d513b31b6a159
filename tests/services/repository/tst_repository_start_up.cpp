#include "data/database/sqlite_connection.h"
#include "repository_fixture.h"

namespace {

SaleModel creditSale(double total, double paid) {
  SaleModel sale;
  sale.customerId = QStringLiteral("c1");
  sale.total = total;
  sale.amountPaid = paid;
  return sale;
}

std::optional<VaultTransactionModel> paymentOf(double amount) {
  if (amount == 0) return std::nullopt;
  VaultTransactionModel row;
  row.amount = amount;
  row.type = QStringLiteral("sale");
  row.personId = QStringLiteral("c1");
  return row;
}

}  // namespace

// What the repository does when the program starts: it finishes the balance recalculations that a stopped program
// left due, before any invoice is written, and it fills in missing balance snapshots without a read asking for it.
class RepositoryStartUpTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  QStringList dueBalances() {
    return awaitTask(db->database().run([](SqliteConnection& connection) {
      QStringList ids;
      for (const QVariantMap& row : connection.select(QStringLiteral("SELECT person_id FROM balance_recalculations;")))
        ids << row.value(QStringLiteral("person_id")).toString();
      return ids;
    }));
  }

  // Through the store's own connection, so that a temporary trigger acts on its statements.
  void runSql(QString sql) {
    awaitTask(db->database().run([sql](SqliteConnection& connection) { connection.exec(sql); }));
  }

 private slots:
  void initTestCase() { setUpRepository(); }
  void init() {
    resetRepository();
    seed("persons", {{{"id", "c1"}, {"name", "Sami"}, {"type", "customer"}, {"balance", 0}}});
  }

  // The program stops after a credit sale of 50 committed and before its customer was recalculated: the trigger
  // refuses the recalculation's end, as a kill at that moment would leave the file.
  void balanceLeftDueIsRecalculatedBeforeTheNextInvoice() {
    runSql(
        "CREATE TEMP TRIGGER stop_recalculation BEFORE DELETE ON balance_recalculations "
        "BEGIN SELECT RAISE(ABORT, 'stopped'); END;");
    awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {}, creditSale(50, 0), std::nullopt));
    QCOMPARE(cached("persons", "c1")->value("balance").toDouble(), 0.0);

    restartRepository();
    repo->onInit();
    // At once, as the till opens the customer for the next sale: the balance it prints as the previous one.
    const double previous = awaitTask(repo->getPerson(QStringLiteral("c1")))->balance;
    QCOMPARE(previous, 50.0);
    SaleModel next = creditSale(30, 10);
    next.previousBalance = previous;
    next.balanceAfter = previous + 30 - 10;
    const auto written = awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {}, next, paymentOf(10)));
    QCOMPARE(cached("sales", *written.sale.id)->value("previous_balance").toDouble(), 50.0);
    QCOMPARE(cached("persons", "c1")->value("balance").toDouble(), 70.0);
    QCOMPARE(dueBalances(), QStringList());
  }

  // A customer whose document cannot be read (a name that is a number) keeps its mark and holds up no one else.
  void unreadablePersonStaysDueAlone() {
    seed("persons", {{{"id", "c2"}, {"name", 5}, {"type", "customer"}, {"balance", 0}}});
    SaleModel unreadable = creditSale(20, 0);
    unreadable.customerId = QStringLiteral("c2");
    const QRegularExpression warning(QStringLiteral("balance of person c2 could not be recalculated"));
    QTest::ignoreMessage(QtWarningMsg, warning);
    awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {}, unreadable, std::nullopt));
    QTest::ignoreMessage(QtWarningMsg, warning);
    awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {}, creditSale(50, 0), std::nullopt));
    QCOMPARE(cached("persons", "c1")->value("balance").toDouble(), 50.0);
    QCOMPARE(dueBalances(), QStringList{"c2"});
  }

  void backfillStartsWithoutARead() {
    seed("sales", {{{"id", "s1"}, {"customer_id", "c1"}, {"total", 40}, {"serial_number", 1}}});
    repo->onInit();
    QVERIFY(!cached("sales", "s1")->contains("previous_balance"));
    QTRY_VERIFY(cached("sales", "s1")->contains("previous_balance"));
    QCOMPARE(cached("sales", "s1")->value("balance_after").toDouble(), 40.0);
  }
};

QTEST_GUILESS_MAIN(RepositoryStartUpTest)
#include "tst_repository_start_up.moc"
