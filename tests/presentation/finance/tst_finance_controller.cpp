/*
 * Runs the finance controller against a real SQLite store and checks what it reports and what it
 * writes. A test seeds rows, has the controller load them, calls it, then reads its figures, the
 * cached tables, the queued operations, or the two recorders for messages shown and documents
 * requested. Before each test init resets the repository, seeds an opening capital of 1,000 and
 * builds a new controller, so expected balances start from that figure. The clock stands at
 * kToday. Rows seeded after init reach the controller's figures through reload.
 */
#include <QTemporaryDir>

#include "await_task.h"
#include "core/clock.h"
#include "data/database/sqlite_connection.h"
#include "platform/key_value_store.h"
#include "presentation/finance/finance_controller.h"
#include "presentation/finance/finance_documents.h"
#include "repository_fixture.h"

namespace {

// Records document requests instead of showing them. The overrides return without awaiting
// anything, so a request is on record as soon as the controller's print task has finished.
struct RecordedDocuments : FinanceDocuments {
  QStringList expenseReports;  // period labels
  // A voucher without an invoice number still adds an entry, an empty optional, so the size of the
  // list counts the prints.
  QList<std::optional<QString>> voucherNumbers;
  int vaultReports = 0;

  QCoro::Task<> showVaultReport(std::optional<DateTime>, std::optional<DateTime>, QList<VaultTransactionModel>,
                                double) override {
    ++vaultReports;
    co_return;
  }
  QCoro::Task<> showExpensesReport(QList<ExpenseModel>, QString periodLabel) override {
    expenseReports << periodLabel;
    co_return;
  }
  QCoro::Task<> showExpenseReceipt(ExpenseModel) override { co_return; }
  QCoro::Task<> showTransactionReceipt(VaultTransactionModel, std::optional<QString>, std::optional<double>) override {
    co_return;
  }
  QCoro::Task<> printVoucher(std::optional<QString>, std::optional<double>, VaultTransactionModel,
                             std::optional<QString>, std::optional<QString> invoiceNumber) override {
    voucherNumbers << invoiceNumber;
    co_return;
  }
};

// The title defaults to the type, so a test that relies on titles must overwrite it afterwards.
// The default date is the day before kToday.
QJsonObject row(const QString& id, const QString& type, double amount, const QString& date = "2025-05-01T10:00:00",
                bool deleted = false) {
  return {{"id", id}, {"title", type}, {"amount", amount}, {"type", type}, {"date", date}, {"is_deleted", deleted}};
}

// Adds the amounts with their signs, so a reversal lowers the sum here just as it lowers the
// controller's total.
double sum(const VaultFigures::Labelled& labelled) {
  double total = 0;
  for (const auto& entry : labelled) total += entry.second;
  return total;
}

const DateTime kToday = DateTime::fromQDateTime(QDateTime(QDate(2025, 5, 2), QTime(12, 0)));  // a Friday

}  // namespace

// The vault and the expenses on a real store: the one cash-row rule behind the balance, the period's totals and the
// breakdown, expenses with their own rows by id (edit, deletion and the old edit rows), income, the expense filter
// and what the prints are handed.
class FinanceControllerTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  QTemporaryDir m_folder;
  // The controller gets this as a raw pointer, so it must not be replaced while a controller is
  // alive; cleanup drops the controller before the next init makes a new store.
  std::unique_ptr<KeyValueStore> m_preferences;
  RecordedDocuments m_documents;
  // Declared after the preferences and the recorder, to which it holds pointers, so that it is
  // destroyed before them.
  std::unique_ptr<FinanceController> m_finance;
  QStringList m_messages;
  // Read by the permission callback at the moment of the call, so a test can grant a right without
  // building the controller again.
  QStringList m_granted;

  FinanceController& finance() { return *m_finance; }
  std::unique_ptr<FinanceController> build() {
    auto controller = std::make_unique<FinanceController>(
        FinanceServices{.repository = *repo,
                        .preferences = m_preferences.get(),
                        .may = [this](const QString& permission) { return m_granted.contains(permission); },
                        .documents = &m_documents});
    // Title and text are joined with a colon; tests compare the joined string.
    connect(controller.get(), &FinanceController::messageShown, this,
            [this](const QString& title, const QString& message) { m_messages << title + ": " + message; });
    return controller;
  }
  void reload() { awaitTask(finance().fetchData()); }
  // Reads the cache rather than the controller, so a test can count what was written even before a
  // reload.
  QList<QJsonObject> liveRows() {
    QList<QJsonObject> rows;
    for (const QJsonObject& one : cachedTable("vault_transactions"))
      if (!one.value("is_deleted").toBool()) rows << one;
    return rows;
  }

 private slots:
  void initTestCase() {
    // A time zone set from outside is kept; without one the run uses Cairo, so local days do not
    // depend on the machine.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Africa/Cairo");
    setUpRepository();
  }
  void init() {
    resetRepository();
    Clock::setFixed(kToday.toQDateTime());
    m_messages.clear();
    m_documents = {};
    m_granted = {QStringLiteral("expenses"), QStringLiteral("vault")};
    m_preferences = std::make_unique<KeyValueStore>(m_folder.filePath("preferences.ini"));
    // The preferences file lies in a folder shared by the whole run, so a repair mark left by an
    // earlier test would otherwise carry over.
    m_preferences->remove(FinanceController::kRepairKey);
    // Dated in January, outside the periods filtered below: it counts in the balance but not in a
    // period's totals.
    seed("vault_transactions", {row("capital", "initial_capital", 1000, "2025-01-01T10:00:00")});
    m_finance = build();
    reload();
  }
  // The controller goes first, while the clock, the store and the recorder it uses are still as
  // the test left them.
  void cleanup() {
    m_finance.reset();
    Clock::reset();
    // Leftover work may hop between the event loop and the database, so the two are served in
    // turn; ten rounds let it settle before the next test resets the tables.
    for (int round = 0; round < 10; ++round) {
      QCoreApplication::processEvents();
      awaitTask(db->database().run([](SqliteConnection&) { return 0; }));
    }
  }

  // Discounts and debt adjustments are not cash; archived rows never count; a supplier payment is money out.
  void cashRule_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("archived");
    QTest::addColumn<double>("balanceChange");
    QTest::addColumn<double>("expense");
    QTest::newRow("discount") << "discount" << 50.0 << false << 0.0 << 0.0;
    QTest::newRow("debt increase") << "debt_increase" << 100.0 << false << 0.0 << 0.0;
    QTest::newRow("debt decrease") << "debt_decrease" << -30.0 << false << 0.0 << 0.0;
    QTest::newRow("extra debt") << "extra_debt" << 40.0 << false << 0.0 << 0.0;
    QTest::newRow("supplier payment") << "payment" << -200.0 << false << -200.0 << 200.0;
    QTest::newRow("archived payment") << "payment" << -200.0 << true << 0.0 << 0.0;
  }
  void cashRule() {
    QFETCH(QString, type);
    QFETCH(double, amount);
    QFETCH(bool, archived);
    QFETCH(double, balanceChange);
    QFETCH(double, expense);
    seed("vault_transactions", {row("r1", type, amount, "2025-05-01T10:00:00", archived)});
    reload();
    // The start is 15:00 and the end 09:00 of the same day, with the row at 10:00 between neither.
    // It still counts, so the bounds must widen to whole days; taken literally the period would be
    // empty.
    finance().filterTransactions(DateTime::fromQDateTime(QDateTime(QDate(2025, 5, 1), QTime(15, 0))),
                                 DateTime::fromQDateTime(QDateTime(QDate(2025, 5, 1), QTime(9, 0))));
    QCOMPARE(finance().vaultBalance(), 1000.0 + balanceChange);
    QCOMPARE(finance().totalExpense(), expense);
    QCOMPARE(finance().totalIncome(), 0.0);
    const VaultFigures::Breakdown details = finance().getBalanceDetails();
    QCOMPARE(sum(details.expense), finance().totalExpense());
  }

  // An expense and its deletion in one period leave that period at 0; the reversal alone, a later period at -100.
  // An expense whose row is already archived gets no reversal: no money comes back that had not gone out.
  void expenseAndItsDeletion() {
    const DateTime yesterday = DateTime::fromQDateTime(kToday.toQDateTime().addDays(-1));
    // The category is left empty on purpose: the check below expects the general one to be filled
    // in.
    QVERIFY(awaitTask(finance().addExpense(" Rent ", 100, "", yesterday)));
    reload();
    QCOMPARE(finance().vaultBalance(), 900.0);
    const ExpenseModel rent = finance().expenses().first();
    QCOMPARE(rent.category, QString::fromUtf8("عام"));
    QVERIFY(awaitTask(finance().deleteExpenseWithVaultReversal(rent)));
    reload();
    QCOMPARE(finance().vaultBalance(), 1000.0);
    // The expense is dated yesterday and its reversal today. Both days together give 100 - 100 =
    // 0, while today alone holds just the reversal and gives -100.
    finance().filterTransactions(yesterday, kToday);
    QCOMPARE(finance().totalExpense(), 0.0);
    finance().filterTransactions(kToday, kToday);
    QCOMPARE(finance().totalExpense(), -100.0);
    QCOMPARE(sum(finance().getBalanceDetails().expense), -100.0);

    QVERIFY(awaitTask(finance().addExpense("Ink", 30, "office", kToday)));
    reload();
    const ExpenseModel ink = finance().expenses().first();
    // A vault row names its expense by id in its notes. Archiving that row directly leaves the
    // expense live with no live row behind it.
    for (const QJsonObject& one : liveRows())
      if (one.value("notes").toString() == *ink.id) awaitTask(repo->deleteTransaction(one.value("id").toString()));
    const int rowsBefore = liveRows().size();
    QVERIFY(awaitTask(finance().deleteExpenseWithVaultReversal(ink)));
    // A reversal would have added one live row.
    QCOMPARE(liveRows().size(), rowsBefore);
  }

  // A stale card of an expense deleted meanwhile (a second tap, another device) neither gives its money back twice
  // nor revives it when edited: both are refused with the reason, and the vault stays at 1,000.
  void aDeletedExpensesCardIsRefused() {
    QVERIFY(awaitTask(finance().addExpense("Rent", 100, "home", kToday)));
    reload();
    const ExpenseModel rent = finance().expenses().first();
    QVERIFY(awaitTask(finance().deleteExpenseWithVaultReversal(rent)));
    // This copy was read before the deletion and still looks live, so the refusal has to come from
    // the stored expense, not from the model passed in.
    QVERIFY(!awaitTask(finance().deleteExpenseWithVaultReversal(rent)));
    QCOMPARE(m_messages.last(), QStringLiteral("خطأ: فشل حذف المصروف: هذا المصروف محذوف، فلا يمكن تعديله أو حذفه"));
    QVERIFY(!awaitTask(finance().updateExpense(rent, "Rent", 80, "home", kToday)));
    QCOMPARE(m_messages.last(), QStringLiteral("خطأ: فشل تعديل المصروف: هذا المصروف محذوف، فلا يمكن تعديله أو حذفه"));
    reload();
    QCOMPARE(finance().vaultBalance(), 1000.0);
    QVERIFY(finance().expenses().isEmpty());
  }

  // Editing finds the expense's own row by its id whatever its title says; without one it writes a new row.
  void editingAnExpense() {
    QVERIFY(awaitTask(finance().addExpense("Rent", 100, "home", kToday)));
    reload();
    ExpenseModel rent = finance().expenses().first();
    QVERIFY(awaitTask(finance().updateExpense(rent, "Office rent", 120, "home", kToday)));
    QList<QJsonObject> own;
    for (const QJsonObject& one : liveRows())
      if (one.value("notes").toString() == *rent.id) own << one;
    // One linked row going from -100 to -120 shows that the row was rewritten; a separate
    // correction of -20 would leave two.
    QCOMPARE(own.size(), 1);
    QCOMPARE(own[0].value("amount").toDouble(), -120.0);
    QCOMPARE(own[0].value("title").toString(), QString::fromUtf8("مصروف: Office rent"));
    awaitTask(repo->deleteTransaction(own[0].value("id").toString()));
    reload();
    rent = finance().expenses().first();
    QVERIFY(awaitTask(finance().updateExpense(rent, "Office rent", 90, "home", kToday)));
    reload();
    // 1,000 - 90: the archived row of -120 no longer counts, and the edit has written a new row
    // for the full 90.
    QCOMPARE(finance().vaultBalance(), 910.0);
  }

  // The old edit rows are folded into the expense's own row and archived, once per store.
  void legacyEditRowsAreRepairedOnce() {
    m_finance.reset();
    // init has already loaded this store once, so the mark is cleared to let the repair run over
    // the rows seeded here.
    m_preferences->remove(FinanceController::kRepairKey);
    seed("expenses",
         {{{"id", "e1"}, {"title", QString::fromUtf8("إيجار")}, {"amount", 300}, {"date", "2025-04-01T10:00:00"}}});
    // Neither row has notes. What they share with the expense is its name after the title's
    // prefix, and their amounts, -250 and -50, add up to its 300.
    QJsonObject own = row("own", "expense", -250);
    own["title"] = QString::fromUtf8("مصروف: إيجار");
    QJsonObject legacy = row("legacy", "expense", -50);
    legacy["title"] = QString::fromUtf8("تعديل مصروف: إيجار");
    seed("vault_transactions", {own, legacy});
    m_finance = build();
    reload();
    const QJsonObject repaired = *cached("vault_transactions", "own");
    QCOMPARE(repaired.value("amount").toDouble(), -300.0);
    QCOMPARE(repaired.value("notes").toString(), QStringLiteral("e1"));
    QVERIFY(cached("vault_transactions", "legacy")->value("is_deleted").toBool());
    QCOMPARE(finance().vaultBalance(), 700.0);

    QJsonObject later = row("later", "expense", -5);
    later["title"] = QString::fromUtf8("تعديل مصروف: x");
    seed("vault_transactions", {later});
    // A new controller on the same preferences: the mark outlives the controller, so this row in
    // the old form is left as it is.
    m_finance = build();
    reload();
    QVERIFY(!cached("vault_transactions", "later")->value("is_deleted").toBool());
  }

  // The breakdown books every row the way the totals do, purchase returns and reversals included.
  void breakdownAddsUpToTheTotals() {
    // Payments and the unknown type appear with both signs, to show that the sign decides their
    // side. The archived sale of 999 would stand out in a total at once.
    seed("vault_transactions",
         {row("a", "sale", 70), row("b", "payment", 300), row("c", "payment", -300), row("d", "purchase_return", 40),
          row("e", "expense_reversal", 25), row("f", "expense", -60), row("g", "sale_return", -20),
          row("h", "mystery", 50), row("i", "mystery", -50), row("j", "sale", 999, "2025-05-01T11:00:00", true),
          row("k", "add_cash", 0.001), row("l", "add_cash", 0.0011)});
    reload();
    finance().filterTransactions(DateTime::fromQDateTime(QDateTime(QDate(2025, 5, 1), QTime(0, 0))), kToday);
    const VaultFigures::Breakdown details = finance().getBalanceDetails();
    QCOMPARE(sum(details.income), finance().totalIncome());
    QCOMPARE(sum(details.expense), finance().totalExpense());
    QCOMPARE(finance().totalIncome(), 70.0 + 300 + 50 + 0.0011);
    // Returned purchases (40) and the reversal (25) lower the expense instead of raising income,
    // while the returned sale (20) raises it: 365 in all.
    QCOMPARE(finance().totalExpense(), 300.0 - 40 - 25 + 60 + 20 + 50);
    // Labels in the order of their newest row: equal dates go by id, descending.
    QCOMPARE(details.income.first().first, QString::fromUtf8("دخل إضافي"));
    // The smallest amounts mark the cut: 0.001 is left out of the transactions, 0.0011 is kept and
    // also counts in the income above.
    bool tinyListed = false, smallListed = false;
    for (const VaultTransactionModel& one : finance().transactions()) {
      tinyListed |= one.id == u"k";
      smallListed |= one.id == u"l";
    }
    QVERIFY(!tinyListed);
    QVERIFY(smallListed);
    // A start without an end sets no period. Were it applied, nothing would remain, as the rows
    // all lie before kToday.
    finance().filterTransactions(kToday, std::nullopt);
    QCOMPARE(finance().filteredTransactions().size(), finance().transactions().size());
  }

  // Income needs the "vault" right and an amount above zero; the two refused calls must leave
  // nothing behind, which the single queued operation confirms.
  void income() {
    m_granted = {QStringLiteral("expenses")};
    QVERIFY(!awaitTask(finance().addIncome("Gift", 500, "")));
    m_granted << QStringLiteral("vault");
    QVERIFY(!awaitTask(finance().addIncome("Gift", 0, "")));
    QVERIFY(awaitTask(finance().addIncome("Gift", 500, "")));
    reload();
    QCOMPARE(finance().vaultBalance(), 1500.0);
    // The local variable hides the fixture's method of the same name, even in its own initializer,
    // hence the explicit this.
    const QList<QueuedOperation> queued = ofTable(this->queued(), "vault_transactions");
    QCOMPARE(queued.size(), 1);
    QCOMPARE(queued[0].payload.value("type").toString(), QStringLiteral("add_cash"));
    QCOMPARE(queued[0].payload.value("notes").toString(), QString());
    QVERIFY(queued[0].payload.value("person_id").isNull() || !queued[0].payload.contains("person_id"));
  }

  void expenseFilter() {
    seed("expenses", {{{"id", "e1"},
                       {"title", "Electricity bill"},
                       {"amount", 10},
                       {"category", "home"},
                       {"date", "2025-04-26T10:00:00"}},
                      {{"id", "e2"},
                       {"title", "Pens"},
                       {"amount", 5},
                       {"category", "Electronics"},
                       {"date", "2025-04-25T10:00:00"}}});
    reload();
    // The search ignores outer spaces and case and looks at title and category: "elec" is in the
    // title of e1 and in the category of e2.
    finance().searchExpenses("  ELEC ");
    QCOMPARE(finance().filteredExpenses().size(), 2);
    finance().searchExpenses("");
    finance().filterExpensesByDate(PeriodFilter::kWeek, std::nullopt);  // from Saturday 26 April
    QCOMPARE(finance().filteredExpenses().size(), 1);
    QCOMPARE(finance().totalFilteredExpensesAmount(), 10.0);
    // First and last day are the same, and the row at 10:00 that day is found, so the last day
    // counts whole.
    finance().setExpenseDateRange(QDate(2025, 4, 25), QDate(2025, 4, 25));
    QCOMPARE(finance().filteredExpenses().size(), 1);
    // A day filter without a day falls back to showing everything, and the label says so.
    finance().filterExpensesByDate(PeriodFilter::kDay, std::nullopt);
    QCOMPARE(finance().filteredExpenses().size(), 2);
    QCOMPARE(finance().expensesPeriodLabel(), QString::fromUtf8("جميع المصروفات"));
    finance().filterExpensesByDate(PeriodFilter::kMonth, QDate(2025, 4, 1));
    finance().searchExpenses("Pens");
    awaitTask(finance().printFilteredExpensesReport());
    QCOMPARE(m_documents.expenseReports, QStringList{QString::fromUtf8("مصروفات شهر أبريل 2025 — بحث: \"Pens\"")});
    // Nothing is left to print for 2020, so no second report is requested and one message is shown
    // instead.
    finance().filterExpensesByDate(PeriodFilter::kYear, QDate(2020, 1, 1));
    awaitTask(finance().printFilteredExpensesReport());
    QCOMPARE(m_documents.expenseReports.size(), 1);
    QCOMPARE(m_messages.size(), 1);
  }

  // Only a row linked to its invoice prints an invoice number.
  void voucherNumbersAreLinked() {
    seed("sales",
         {{{"id", "s1"}, {"serial_number", 17}, {"total", 7}, {"amount_paid", 7}, {"date", "2025-05-01T10:00:00"}}});
    QJsonObject linked = row("p1", "sale", 7);
    linked["invoice_id"] = "s1";
    seed("vault_transactions", {linked, row("p2", "sale", 7)});
    reload();
    // Both sales have the same amount and type and differ in the link alone, so a number guessed
    // from the amount would show up on p2.
    for (const VaultTransactionModel& one : finance().transactions())
      if (one.type == u"sale") awaitTask(finance().printThermalTransactionReceipt(one));
    QCOMPARE(m_documents.voucherNumbers.size(), 2);
    QVERIFY(m_documents.voucherNumbers.contains(std::optional<QString>(QStringLiteral("17"))));
    QVERIFY(m_documents.voucherNumbers.contains(std::optional<QString>()));
  }
};

QTEST_MAIN(FinanceControllerTest)
#include "tst_finance_controller.moc"
