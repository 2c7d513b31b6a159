#include <QRandomGenerator>
#include <QSignalSpy>

#include "await_task.h"
#include "data/database/sqlite_connection.h"
#include "presentation/people/accounts/customer_details_controller.h"
#include "presentation/people/accounts/customer_documents.h"
#include "presentation/sales/printing/sale_documents.h"
#include "repository_fixture.h"
#include "sale_lines.h"

namespace {

// What the account hands over to be printed, in place of the documents.
struct RecordedDocuments : CustomerDocuments, SaleDocuments {
  QList<AccountStatement> statements;
  QList<QList<InvoiceWithLines>> reports;
  QList<std::pair<std::optional<double>, VaultTransactionModel>> vouchers;
  QList<std::optional<double>> invoiceBalances;

  QCoro::Task<> showStatement(PersonModel, std::optional<Period>, AccountStatement statement) override {
    statements << statement;
    co_return;
  }
  QCoro::Task<> showSelectedInvoices(PersonModel, QList<InvoiceWithLines> invoices) override {
    reports << invoices;
    co_return;
  }
  QCoro::Task<> printVoucher(QString, std::optional<double> remaining, VaultTransactionModel row) override {
    vouchers << std::pair(remaining, row);
    co_return;
  }
  QCoro::Task<> showInvoice(std::optional<PersonModel>, QList<SaleItemModel>, SaleModel,
                            std::optional<double> previousBalance) override {
    invoiceBalances << previousBalance;
    co_return;
  }
  QCoro::Task<> printReceipt(std::optional<PersonModel>, QList<SaleItemModel>, std::optional<double>,
                             SaleModel) override {
    co_return;
  }
};

QJsonObject ledgerRow(const QString& id, const QString& type, double amount,
                      const QString& date = "2025-05-01T10:00:00") {
  return {{"id", id}, {"title", type}, {"amount", amount}, {"type", type}, {"person_id", "c1"}, {"date", date}};
}

double linesSum(const AccountStatement& statement) {
  double sum = 0;
  for (const StatementItemModel& item : statement.items) sum += item.change();
  return sum;
}

}  // namespace

// One customer's account on a real store: its totals, payments that take their figures from the store, the two
// non-cash rows, returns and cancellations through the point of sale's engine, archiving and deleting by the rights
// and ownership rules, the statement handed to the documents, and a property test over random ledgers.
class CustomerDetailsControllerTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  RecordedDocuments m_documents;
  std::unique_ptr<CustomerDetailsController> m_account;
  QStringList m_messages;
  QStringList m_granted;

  CustomerDetailsController& account() { return *m_account; }
  std::unique_ptr<CustomerDetailsController> build() {
    auto controller = std::make_unique<CustomerDetailsController>(
        CustomerServices{.repository = *repo,
                         .may = [this](const QString& permission) { return m_granted.contains(permission); },
                         .invoices = &m_documents,
                         .documents = &m_documents},
        PersonModel::fromMap(*cached("persons", "c1")));
    connect(controller.get(), &CustomerDetailsController::messageShown, this,
            [this](const QString& title, const QString& message) { m_messages << title + ": " + message; });
    return controller;
  }
  double storedBalance() { return cached("persons", "c1")->value("balance").toDouble(); }
  QList<VaultTransactionModel> liveRows() {
    QList<VaultTransactionModel> rows;
    for (const QJsonObject& row : cachedTable("vault_transactions"))
      if (!row.value("is_deleted").toBool()) rows << VaultTransactionModel::fromMap(row);
    return rows;
  }
  // A sale of `pieces` tea at 7 with `paid` of it paid, at `date`.
  LocalRepository::SaleInvoice sell(double pieces, double paid, const DateTime& date = DateTime::now()) {
    SaleModel sale;
    sale.customerId = QStringLiteral("c1");
    sale.total = 7 * pieces;
    sale.amountPaid = paid;
    sale.paymentType = paid >= sale.total ? QStringLiteral("cash")
                       : paid > 0         ? QStringLiteral("partial")
                                          : QStringLiteral("credit");
    sale.date = date;
    std::optional<VaultTransactionModel> payment;
    if (paid > 0) {
      payment.emplace();
      payment->amount = paid;
      payment->type = QStringLiteral("sale");
      payment->personId = QStringLiteral("c1");
      payment->date = date;
    }
    return awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine("tea", pieces)}, sale, payment));
  }

 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Africa/Cairo");
    setUpRepository();
  }
  void init() {
    resetRepository();
    creator = {QStringLiteral("u1"), QStringLiteral("Mona")};
    m_messages.clear();
    m_documents = {};
    m_granted = {QStringLiteral("sales"), QStringLiteral("vault")};
    seed("warehouses", {{{"id", "w1"}, {"name", "main"}, {"is_default", true}}});
    seed("products", {{{"id", "tea"}, {"name", "tea"}, {"price", 7}, {"cost_price", 4}, {"stock", 1000}}});
    seed("persons", {{{"id", "c1"}, {"name", "Sami"}, {"type", "customer"}, {"opening_balance", 0}, {"balance", 0}}});
    m_account = build();
    awaitTask(account().fetchData());
  }
  void cleanup() {
    m_account.reset();
    for (int round = 0; round < 10; ++round) {
      QCoreApplication::processEvents();
      awaitTask(db->database().run([](SqliteConnection&) { return 0; }));
    }
  }

  // Total paid by type; rows of at most 0.001 are not listed but counted, in the totals as in the balance.
  void totalPaid_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("paidChange");
    QTest::addColumn<int>("listed");
    QTest::newRow("payment") << "payment" << 100.0 << 100.0 << 1;
    QTest::newRow("cash refund") << "sale_return" << -50.0 << -50.0 << 1;
    QTest::newRow("discount") << "discount" << 20.0 << 20.0 << 1;
    QTest::newRow("debt increase") << "debt_increase" << 30.0 << 0.0 << 1;
    QTest::newRow("tiny payment") << "payment" << 0.0005 << 0.0005 << 0;
    QTest::newRow("tiny refund") << "sale_return" << -0.0005 << -0.0005 << 0;
  }
  void totalPaid() {
    QFETCH(QString, type);
    QFETCH(double, amount);
    QFETCH(double, paidChange);
    QFETCH(int, listed);
    seed("vault_transactions", {ledgerRow("r1", type, amount)});
    awaitTask(account().fetchData());
    QCOMPARE(account().totalPaid(), paidChange);
    QCOMPARE(account().transactions().size(), listed);
    const AccountStatement whole = account().statement(std::nullopt);
    QCOMPARE(whole.items.size(), listed);
    QVERIFY(qAbs(whole.final - account().currentBalance()) <= 0.001);
  }

  void paymentLowersTheBalanceByItsAmount() {
    sell(20, 0);
    awaitTask(account().fetchData());
    awaitTask(account().reloadsSettled());
    QCOMPARE(account().currentBalance(), 140.0);
    const int reloadsBefore = account().reloadCount();
    QVERIFY(awaitTask(account().receivePayment(40, "")));
    QCOMPARE(account().currentBalance(), 100.0);
    QCOMPARE(storedBalance(), 100.0);
    const QList<VaultTransactionModel> payments = [this] {
      QList<VaultTransactionModel> found;
      for (const VaultTransactionModel& row : liveRows())
        if (row.type == u"payment") found << row;
      return found;
    }();
    QCOMPARE(payments.size(), 1);
    QCOMPARE(payments[0].title, QString::fromUtf8("قبض من العميل: Sami"));
    QCOMPARE(payments[0].amount, 40.0);
    QCOMPARE(payments[0].previousBalance, std::optional<double>(140));
    QCOMPARE(payments[0].balanceAfter, std::optional<double>(100));
    QCOMPARE(payments[0].createdByName, QStringLiteral("Mona"));
    QCOMPARE(account().reloadCount(), reloadsBefore + 1);
  }

  // Another device took 30 and its row was pulled (the balance on screen still says 140): the payment of 20 stores
  // and prints the store's figures, 110 before and 90 after.
  // Overlapping loads: a reload that skips the recalculation, started second, usually answers first; an older load
  // that answers after it is dropped, so it never lays out older figures and nothing is listed twice.
  void overlappingLoadsShowTheLastStarted() {
    sell(3, 7);
    QVERIFY(awaitTask(account().receivePayment(5, "")));
    QSignalSpy shown(&account(), &CustomerDetailsController::accountChanged);
    QCoro::Task<> older = account().fetchData(true);
    QCoro::Task<> newer = account().fetchData(false);
    awaitTask(std::move(newer));
    const int laidOut = shown.count();  // 2 only when the older one happened to answer first
    awaitTask(std::move(older));
    QCOMPARE(shown.count(), laidOut);
    QCOMPARE(account().transactions().size(), liveRows().size());
    QCOMPARE(account().sales().size(), 1);
    QCOMPARE(account().currentBalance(), storedBalance());
  }

  void paymentOverAStaleBalanceTakesTheStoresFigures() {
    sell(20, 0);
    awaitTask(account().fetchData());
    seed("vault_transactions", {ledgerRow("other-device", "payment", 30)});
    QCOMPARE(account().currentBalance(), 140.0);
    QVERIFY(awaitTask(account().receivePayment(20, "cash")));
    std::optional<VaultTransactionModel> ours;
    for (const VaultTransactionModel& row : account().transactions())
      if (row.id != u"other-device" && row.type == u"payment") ours = row;
    QVERIFY(ours);
    QCOMPARE(ours->title, QString::fromUtf8("قبض من العميل: Sami - cash"));
    QCOMPARE(ours->previousBalance, std::optional<double>(110));
    QCOMPARE(ours->balanceAfter, std::optional<double>(90));
    QCOMPARE(account().currentBalance(), 90.0);
    awaitTask(account().printTransaction(*ours));
    QCOMPARE(m_documents.vouchers.size(), 1);
    QCOMPARE(m_documents.vouchers[0].first, std::optional<double>(90));
  }

  void discountAndDebtIncrease() {
    sell(10, 0);
    awaitTask(account().fetchData());
    QVERIFY(awaitTask(account().addDiscount(20, "")));
    QVERIFY(awaitTask(account().addDiscount(5, "x")));
    QVERIFY(awaitTask(account().increaseDebt(100, " fee ")));
    QCOMPARE(account().currentBalance(), 70.0 - 25 + 100);
    QStringList titles;
    for (const VaultTransactionModel& row : liveRows())
      if (row.type != u"sale") titles << row.title + "|" + QString::number(*row.balanceAfter);
    titles.sort();
    QCOMPARE(titles, (QStringList{"fee|145", QString::fromUtf8("خصم مسموح به (تسوية): Sami - x|45"),
                                  QString::fromUtf8("خصم مسموح به (تسوية): Sami|50")}));
  }

  void amountsAndRightsAreChecked_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<QStringList>("granted");
    QTest::newRow("zero") << 0.0 << QStringList{"sales"};
    QTest::newRow("negative") << -5.0 << QStringList{"sales"};
    QTest::newRow("rounds to zero") << 0.004 << QStringList{"sales"};
    QTest::newRow("not a number") << qQNaN() << QStringList{"sales"};
    QTest::newRow("infinite") << qInf() << QStringList{"sales"};
    QTest::newRow("too large") << 1e13 << QStringList{"sales"};
    QTest::newRow("without sales") << 10.0 << QStringList{"vault"};
  }
  void amountsAndRightsAreChecked() {
    QFETCH(double, amount);
    QFETCH(QStringList, granted);
    m_granted = granted;
    QVERIFY(!awaitTask(account().receivePayment(amount, "")));
    QVERIFY(!awaitTask(account().addDiscount(amount, "")));
    QVERIFY(!awaitTask(account().increaseDebt(amount, "r")));
    QVERIFY(liveRows().isEmpty());
    QCOMPARE(m_messages.size(), 3);
  }

  // A row its invoice owns is never archived here; a free one needs the vault right.
  void archivingALedgerRow() {
    sell(10, 70);
    seed("vault_transactions", {ledgerRow("free", "payment", 15)});
    awaitTask(account().fetchData());
    VaultTransactionModel owned, free;
    for (const VaultTransactionModel& row : account().transactions()) (row.invoiceId ? owned : free) = row;
    QVERIFY(owned.id && free.id);
    QVERIFY(!awaitTask(account().deleteTransaction(owned)));
    m_granted = {QStringLiteral("sales")};
    QVERIFY(!awaitTask(account().deleteTransaction(free)));
    QCOMPARE(liveRows().size(), 2);
    m_granted << QStringLiteral("vault");
    QVERIFY(awaitTask(account().deleteTransaction(free)));
    QCOMPARE(liveRows().size(), 1);
    QCOMPARE(account().currentBalance(), 0.0);
  }

  // The engine's full return: the credit sale leaves the balance; a second return is refused by the engine.
  void fullReturnThroughTheEngine() {
    const LocalRepository::SaleInvoice written = sell(10, 30);
    awaitTask(account().fetchData());
    QCOMPARE(account().currentBalance(), 40.0);
    QVERIFY(awaitTask(repo->returnSaleLine(*written.items[0].id, 4, "4")).invoice.id);
    awaitTask(account().fetchData());
    QVERIFY(awaitTask(account().processReturn(written.sale)));
    QCOMPARE(account().currentBalance(), 0.0);
    QCOMPARE(storedBalance(), 0.0);
    QVERIFY(!awaitTask(account().processReturn(written.sale)));
    QCOMPARE(account().totalSales(), 0.0);
    const AccountStatement whole = account().statement(std::nullopt);
    QCOMPARE(whole.returns.size(), 1);
    QCOMPARE(whole.final, 0.0);
  }

  // Deleting (archiving) is refused, with the balance in the message, while the balance is not 0; a settled
  // customer goes whatever invoices they have, and the invoices keep naming them.
  void deletingTheCustomer() {
    const LocalRepository::SaleInvoice written = sell(10, 40);
    awaitTask(account().fetchData());
    QVERIFY(!awaitTask(account().deletePerson()));
    QCOMPARE(m_messages.last(), QStringLiteral("تنبيه: لا يمكن حذف العميل: رصيده 30، قم بتسوية الحساب أولاً"));
    QVERIFY(!cached("persons", "c1")->value("is_deleted").toBool());
    QVERIFY(awaitTask(account().receivePayment(30, "")));
    QVERIFY(awaitTask(account().deletePerson()));
    QVERIFY(cached("persons", "c1")->value("is_deleted").toBool());
    const std::optional<QJsonObject> sale = cached("sales", *written.sale.id);
    QVERIFY(sale && !sale->value("is_deleted").toBool());
    QCOMPARE(sale->value("customer_id").toString(), QStringLiteral("c1"));
  }

  // The record changes only after the store took it; a blank name is refused.
  void editingTheCustomer() {
    QVERIFY(!awaitTask(account().updatePerson("  ", "1", "")));
    QCOMPARE(account().customer().name, QStringLiteral("Sami"));
    QVERIFY(awaitTask(account().updatePerson(" Sami Adel ", "0100", " Giza ")));
    QCOMPARE(account().customer().name, QStringLiteral("Sami Adel"));
    QCOMPARE(cached("persons", "c1")->value("address").toString(), QStringLiteral("Giza"));
  }

  // The edit lands on the customer as the store holds it: a balance of 50 that a pull brought after the account
  // opened stays, the phone is stored in its international form; a customer archived meanwhile is refused and stays
  // archived.
  void anEditWritesOnlyItsFields() {
    seed("persons", {{{"id", "c1"}, {"name", "Sami"}, {"type", "customer"}, {"opening_balance", 50}, {"balance", 50}}});
    QVERIFY(awaitTask(account().updatePerson("Sami", "0100 123 4567", "")));
    QCOMPARE(cached("persons", "c1")->value("balance").toDouble(), 50.0);
    QCOMPARE(cached("persons", "c1")->value("phone").toString(), QStringLiteral("201001234567"));
    QCOMPARE(account().customer().phone, QStringLiteral("201001234567"));

    seed("persons", {{{"id", "c1"}, {"name", "Sami"}, {"type", "customer"}, {"is_deleted", true}}});
    QVERIFY(!awaitTask(account().updatePerson("Sami Adel", "", "")));
    QVERIFY(m_messages.last().contains(QStringLiteral("هذا الحساب محذوف، فلا يمكن تعديله")));
    QVERIFY(cached("persons", "c1")->value("is_deleted").toBool());
    QCOMPARE(cached("persons", "c1")->value("name").toString(), QStringLiteral("Sami"));
  }

  // Reprinting prints the balance stored on the sale, whatever the balance is now.
  void reprintedInvoiceUsesTheStoredBalance() {
    sell(10, 0);
    const LocalRepository::SaleInvoice second = sell(5, 0);
    QVERIFY(awaitTask(account().receivePayment(100, "")));
    // The snapshots the store fills in after the reads reload the account too.
    awaitTask(account().reloadsSettled());
    const auto stored = std::find_if(account().sales().begin(), account().sales().end(),
                                     [&second](const SaleModel& sale) { return sale.id == second.sale.id; });
    QVERIFY(stored != account().sales().end());
    awaitTask(account().printInvoice(*stored));
    QCOMPARE(m_documents.invoiceBalances, (QList<std::optional<double>>{70.0}));
  }

  // A returned invoice leaves the lines with its own rows, by its id: a row of another sale whose title holds the
  // returned one's serial number stays.
  void returnedInvoiceRowsGoByStructure() {
    LocalRepository::SaleInvoice seventh;
    for (int i = 1; i <= 17; ++i) {
      const LocalRepository::SaleInvoice written = sell(1, i == 7 ? 7 : 0);
      if (i == 7) seventh = written;
    }
    QCOMPARE(seventh.sale.serialNumber, std::optional<int>(7));
    seed("vault_transactions", {ledgerRow("named", "sale", 3)});
    QJsonObject named = *cached("vault_transactions", "named");
    named["title"] = QStringLiteral("سداد فاتورة 17");
    seed("vault_transactions", {named});
    awaitTask(repo->returnSale(*seventh.sale.id));
    awaitTask(account().fetchData());
    const AccountStatement whole = account().statement(std::nullopt);
    QCOMPARE(whole.returns.size(), 1);
    QCOMPARE(whole.returns[0].settlementMethod, QString::fromUtf8("استرداد نقدي"));
    bool namedListed = false;
    for (const StatementItemModel& item : whole.items) namedListed |= item.description.contains("17");
    QVERIFY(namedListed);
    QCOMPARE(whole.final, storedBalance());
    awaitTask(account().printAccountStatement(std::nullopt));
    QCOMPARE(m_documents.statements.size(), 1);
    QCOMPARE(m_documents.statements[0].final, whole.final);
  }

  // Random ledgers of sales (cash, credit, part paid), payments, discounts, debt increases, full and partial
  // returns, cancellations, archived and tiny rows over months that cross the clock changes: the stored balance is
  // the recalculation, the whole statement ends on it, and any period's opening and lines make its final.
  void statementsAgreeWithTheBalanceOverRandomLedgers() {
    QRandomGenerator random(42);
    const QDateTime base(QDate(2024, 1, 1), QTime(9, 0));
    for (int ledger = 0; ledger < 12; ++ledger) {
      cleanup();
      init();
      QList<LocalRepository::SaleInvoice> sales;
      QStringList freeRows;
      const auto someDate = [&] {
        return DateTime::fromQDateTime(base.addSecs(qint64(random.bounded(400 * 24)) * 3600));
      };
      for (int step = 0; step < 25; ++step) {
        const int pick = random.bounded(9);
        if (pick <= 2 || sales.isEmpty()) {
          const double pieces = 1 + random.bounded(10);
          const double paid = pick == 0 ? 7 * pieces : pick == 1 ? 0 : random.bounded(int(7 * pieces));
          sales << sell(pieces, paid, someDate());
        } else if (pick <= 5) {
          VaultTransactionModel row;
          row.type = QStringList{"payment", "discount", "debt_increase"}[pick - 3];
          row.amount = 1 + random.bounded(50);
          row.personId = QStringLiteral("c1");
          row.date = someDate();
          freeRows << *awaitTask(repo->addLedgerRow(row)).id;
        } else {
          const LocalRepository::SaleInvoice& sale = sales[random.bounded(int(sales.size()))];
          try {
            if (pick == 6) awaitTask(repo->returnSale(*sale.sale.id));
            if (pick == 7) awaitTask(repo->returnSaleLine(*sale.items[0].id, 1, "1"));
            if (pick == 8) awaitTask(repo->cancelSale(*sale.sale.id));
          } catch (const std::exception&) {
            // Refused by the engine (nothing left to return): the ledger is as it was.
          }
        }
        if (step % 8 == 7 && !freeRows.isEmpty()) {
          VaultTransactionModel archived;
          archived.id = freeRows.takeFirst();
          QVERIFY(awaitTask(account().deleteTransaction(archived)));
        }
        if (step == 12) seed("vault_transactions", {ledgerRow(QString("tiny%1").arg(ledger), "payment", 0.0005)});
      }
      const double stored = storedBalance();
      const double recalculated = awaitTask(repo->recalculatePersonBalance("c1"));
      QVERIFY2(qAbs(stored - recalculated) < 0.001,
               qPrintable(QString("ledger %1: %2 %3").arg(ledger).arg(stored).arg(recalculated)));
      awaitTask(account().fetchData());
      const AccountStatement whole = account().statement(std::nullopt);
      QVERIFY2(qAbs(whole.final - recalculated) < 1e-6, qPrintable(QString("ledger %1").arg(ledger)));
      for (int period = 0; period < 5; ++period) {
        const QDate first = base.date().addDays(random.bounded(400));
        const Period chosen = Periods::days(first, first.addDays(random.bounded(120)));
        const AccountStatement part = account().statement(chosen);
        QVERIFY(qAbs(part.opening + linesSum(part) - part.final) <= 0.001);
        QCOMPARE(part.opening, account().calculateBalanceBefore(DateTime::fromQDateTime(chosen.start)));
      }
    }
  }
};

QTEST_MAIN(CustomerDetailsControllerTest)
#include "tst_customer_details_controller.moc"
