#include "core/clock.h"
#include "data/database/sqlite_connection.h"
#include "log_capture.h"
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

  int cacheWrites() {
    return awaitTask(db->database().run([](SqliteConnection& connection) {
      return connection.scalar(QStringLiteral("SELECT n FROM cache_writes;")).toInt();
    }));
  }

  // Through the store's own connection, so that a temporary trigger acts on its statements.
  void runSql(QString sql) {
    awaitTask(db->database().run([sql](SqliteConnection& connection) { connection.exec(sql); }));
  }

 private slots:
  void initTestCase() { setUpRepository(); }
  // The store's worker may still be walking a slice the last case started; it ends while the test's log is open.
  void cleanupTestCase() { db->database().close(); }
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

  // The sale's payment row never gets a snapshot by rule; once walked, a later start writes and walks nothing, and
  // a row written without a snapshot afterwards is walked at the next start.
  void backfillConvergesAcrossStarts() {
    seed("sales", {{{"id", "s1"},
                    {"customer_id", "c1"},
                    {"total", 40},
                    {"amount_paid", 10},
                    {"serial_number", 1},
                    {"date", "2024-03-01T10:00:00"}}});
    seed("vault_transactions", {{{"id", "v1"},
                                 {"person_id", "c1"},
                                 {"type", "sale"},
                                 {"amount", 10},
                                 {"notes", "s1"},
                                 {"date", "2024-03-01T10:00:00"}}});
    awaitTask(repo->backfillHistoricalInvoiceSnapshots());
    QCOMPARE(cached("sales", "s1")->value("balance_after").toDouble(), 30.0);
    QVERIFY(!cached("vault_transactions", "v1")->contains("previous_balance"));

    restartRepository();
    runSql(
        "CREATE TEMP TABLE cache_writes (n INTEGER); INSERT INTO cache_writes VALUES (0); "
        "CREATE TEMP TRIGGER count_updates AFTER UPDATE ON data_cache BEGIN UPDATE cache_writes SET n = n + 1; END; "
        "CREATE TEMP TRIGGER count_inserts AFTER INSERT ON data_cache BEGIN UPDATE cache_writes SET n = n + 1; END;");
    LogCapture log;
    awaitTask(repo->backfillHistoricalInvoiceSnapshots());
    QCOMPARE(cacheWrites(), 0);
    // A walk says what it fills in; this start had nothing to walk.
    QCOMPARE(log.linesStartingWith("[LocalRepository]"), QStringList());

    seed("vault_transactions",
         {{{"id", "v2"}, {"person_id", "c1"}, {"type", "payment"}, {"amount", 5}, {"date", "2024-03-02T10:00:00"}}});
    restartRepository();
    awaitTask(repo->backfillHistoricalInvoiceSnapshots());
    QCOMPARE(cached("vault_transactions", "v2")->value("previous_balance").toDouble(), 30.0);
    QCOMPARE(cached("vault_transactions", "v2")->value("balance_after").toDouble(), 25.0);
  }

  // It waits for the first screens to have their data, then walks without a read asking for it.
  void backfillStartsWithoutARead() {
    Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    seed("sales", {{{"id", "s1"}, {"customer_id", "c1"}, {"total", 40}, {"serial_number", 1}}});
    repo->onInit();
    Clock::advance(LocalRepository::kBackfillDelay.count() - 1);
    awaitTask(db->database().run([](SqliteConnection&) { return 0; }));
    QCoreApplication::processEvents();
    QVERIFY(!cached("sales", "s1")->contains("previous_balance"));
    Clock::advance(1);
    QTRY_VERIFY(cached("sales", "s1")->contains("previous_balance"));
    QCOMPARE(cached("sales", "s1")->value("balance_after").toDouble(), 40.0);
    Clock::reset();
  }

  // The backfill never holds a list read: the first read of the sales is answered as the store holds them, and the
  // walk that it starts fills them in afterwards, a slice of marks per job of the store.
  void listReadsAreAnsweredBeforeTheWalk() {
    QList<QJsonObject> sales;
    const int count = int(SnapshotBackfill::kMarksPerSlice) * 2 + 1;
    for (int i = 0; i < count; ++i)
      sales << QJsonObject{{"id", QStringLiteral("s%1").arg(i)},
                           {"customer_id", "c1"},
                           {"total", 1},
                           {"serial_number", i + 1},
                           {"date", "2024-03-01T10:00:00"}};
    seed("sales", sales);
    const QList<SaleModel> first = awaitTask(repo->getSales());
    QCOMPARE(first.size(), count);
    QVERIFY(std::none_of(first.cbegin(), first.cend(), [](const SaleModel& sale) { return sale.previousBalance; }));
    awaitTask(repo->backfillHistoricalInvoiceSnapshots());
    const QList<SaleModel> again = awaitTask(repo->getSales());
    QVERIFY(std::all_of(again.cbegin(), again.cend(), [](const SaleModel& sale) { return sale.previousBalance; }));
  }
};

QTEST_GUILESS_MAIN(RepositoryStartUpTest)
#include "tst_repository_start_up.moc"
