/*
 * Keeps the vault's transactions and the expenses in memory, derives the filtered lists and
 * figures from them, and writes changes to the repository. fetchData fills both lists, then
 * filterTransactions and applyExpenseFilter work out what is shown and emit the signals. A write
 * doesn't touch the lists: it checks the permission and the input, awaits the repository, then
 * waits for the reload that the table changes set off. The print methods pass models and the
 * current filter to the documents service. Coroutines here can outlive the controller, so after a
 * wait they test a guard before using members again.
 */
#include "presentation/finance/finance_controller.h"

#include <QPointer>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "data/models/catalogue/category_model.h"
#include "platform/key_value_store.h"
#include "presentation/finance/finance_documents.h"
#include "presentation/frame/balance_snapshot.h"
#include "presentation/frame/navigator.h"
#include "services/localdb/cache_tables.h"
#include "services/repository/local_repository.h"
#include "services/rules/expense_rows.h"
#include "services/rules/supplier_statement.h"
#include "services/rules/vault_ledger.h"
#include "services/settings/settings_service.h"

namespace {

const QString kAlert = QStringLiteral("تنبيه");
const QString kSuccess = QStringLiteral("نجاح");
const QString kNoPrinting = QStringLiteral("الطباعة غير متاحة");
// repairEditRows picks its rows by this prefix and reads the expense's title after the colon, so
// it has to match the titles already stored, character for character.
const QString kLegacyEditPrefix = QStringLiteral("تعديل مصروف");
// Given to an expense whose category is left blank, and then stored as a category like one that
// was typed.
const QString kDefaultCategory = QStringLiteral("عام");
// Rows this small are not listed.
constexpr double kAmountTolerance = 0.001;

// Rows of the same instant are ordered by id, so their order doesn't vary from one reload to the
// next. Ids compare as text, so "9" comes before "10", and a row without an id goes last among its
// equals.
bool newestFirst(const VaultTransactionModel& a, const VaultTransactionModel& b) {
  if (a.date != b.date) return a.date > b.date;
  return a.id.value_or(QString()) > b.id.value_or(QString());
}

}  // namespace

FinanceController::FinanceController(FinanceServices services, QObject* parent)
    : ScreenController(&services.repository.changes(), services.navigator, parent),
      m_repository(services.repository),
      m_settings(services.settings),
      m_preferences(services.preferences),
      m_may(std::move(services.may)),
      m_documents(services.documents) {
  // This is how a write reaches the lists, those made by this controller included: the changed
  // table calls for a new fetchData. The writing methods rely on it when they await
  // reloadsSettled.
  reloadOn({CacheTable::kVault, CacheTable::kExpenses, CacheTable::kCategories}, [this] { return fetchData(); });
}

FinanceController::~FinanceController() = default;

void FinanceController::onInit() {
  detach(fetchData(), lcUi(), QStringLiteral("FinanceController fetchData"));
  // The setting decides which rows the repository is asked for, so switching it needs a new read;
  // filtering the rows in memory couldn't bring deleted ones back.
  if (m_settings)
    connect(m_settings, &SettingsService::showDeletedTransactionsChanged, this,
            [this] { detach(fetchData(), lcUi(), QStringLiteral("FinanceController fetchData")); });
}

// Reads everything into locals and hands it to the members only at the end, with no wait in
// between, so a screen never sees new expenses beside old transactions.
QCoro::Task<> FinanceController::fetchData() {
  QPointer<FinanceController> self(this);
  // Loads can overlap, since a table change may start one while another is waiting. The ticket is
  // taken before the first wait, and a load whose ticket is refused below leaves the lists
  // untouched.
  const int ticket = m_loads.begin();
  // Only a load that starts with both lists empty shows as busy; a reload behind visible rows
  // stays quiet. The answer is kept because the lists may be full by the time the flag has to be
  // cleared.
  const bool showsLoading = m_transactions.isEmpty() && m_expenses.isEmpty();
  if (showsLoading) setBusy(Work::Reading, true);
  // Runs on each way out, early returns and exceptions included, so the busy flag can't stay set.
  // It tests the pointer because the coroutine may end after the controller has gone.
  const auto done = qScopeGuard([self, showsLoading] {
    if (self && showsLoading) self->setBusy(Work::Reading, false);
  });
  try {
    QList<ExpenseModel> expenses = co_await m_repository.getExpenses();
    if (!self) co_return;
    // Held in a local so that the second read, after a repair, asks for the same kind of rows as
    // the first.
    const bool includeDeleted = m_settings && m_settings->showDeletedTransactions();
    QList<VaultTransactionModel> rows = co_await m_repository.getTransactions(std::nullopt, includeDeleted);
    if (!self) co_return;
    // The member covers this controller's lifetime, the stored key later runs. Without a key-value
    // store the repair is tried once for each controller.
    const bool repairDone = m_repaired || (m_preferences && m_preferences->value(kRepairKey).toBool());
    if (!repairDone) {
      const bool changed = co_await repairEditRows(rows, expenses);
      if (!self) co_return;
      // The repair worked on its own copy of the rows, so what it wrote shows only after another
      // read. It doesn't alter expenses, and these aren't read again.
      if (changed) rows = co_await m_repository.getTransactions(std::nullopt, includeDeleted);
      if (!self) co_return;
    }
    if (!m_loads.accept(ticket)) co_return;
    // Compares the size without the sign, because expenses are negative: 0 and -0.001 are dropped,
    // -0.5 stays.
    rows.removeIf([](const VaultTransactionModel& row) { return std::abs(row.amount) <= kAmountTolerance; });
    m_expenses = std::move(expenses);
    m_transactions = std::move(rows);
    // The range chosen earlier is applied again, so a reload doesn't reset what the user is
    // looking at.
    filterTransactions(m_startDate, m_endDate);
    applyExpenseFilter();
  } catch (const std::exception& error) {
    // The lists are assigned only after the reads have succeeded, so a failed read leaves the
    // earlier ones in place and is only logged.
    qCWarning(lcUi).noquote() << "[FinanceController]"
                              << "Error fetching finance data:" << ControllerFailures::text(error);
  }
}

// Older versions recorded an expense's edit as a separate row "تعديل مصروف: <title>" of the difference. The edit
// is folded into the expense's own row (its amount and date, its id in the notes) and the separate row archived,
// which leaves the box's balance as it was; this runs once per store.
QCoro::Task<bool> FinanceController::repairEditRows(QList<VaultTransactionModel> rows, QList<ExpenseModel> expenses) {
  const AliveGuard self = alive();
  bool changed = false;
  for (const VaultTransactionModel& legacy : rows) {
    // Deleted rows can be among these when the setting asks for them, and they need no second
    // deletion.
    if (!legacy.id || legacy.isDeleted || !legacy.title.startsWith(kLegacyEditPrefix)) continue;
    // Takes all that follows the first colon, so a title with a colon of its own survives: "تعديل
    // مصروف: كهرباء: مايو" gives "كهرباء: مايو".
    const QString named = legacy.title.section(QLatin1Char(':'), 1).trimmed();
    const auto expense = std::find_if(expenses.begin(), expenses.end(),
                                      [&named](const ExpenseModel& one) { return one.title.trimmed() == named; });
    if (expense != expenses.end()) {
      if (std::optional<VaultTransactionModel> own = ExpenseRows::ownRow(*expense, rows)) {
        // The amount is set from the expense, not added to. Say an expense of 100 was edited to
        // 130: its own row holds -100 and the edit row -30. Its own row becomes -130 and the edit
        // row goes, so the sum is -130 before and after. Should the work stop between the two
        // writes, a later run writes the same -130 again and does no harm.
        own->amount = -expense->amount;
        own->date = expense->date;
        own->notes = expense->id;
        co_await m_repository.updateTransaction(*own);
        if (!self) co_return changed;
      }
    }
    co_await m_repository.deleteTransaction(*legacy.id);
    if (!self) co_return changed;
    changed = true;
  }
  // Marked only after the loop has finished. An exception or an early return leaves the mark
  // unset, so the repair is tried again at a later load.
  m_repaired = true;
  if (m_preferences) m_preferences->setValue(kRepairKey, true);
  co_return changed;
}

// Remembers the range as well as applying it, because fetchData calls this again with the stored
// ends.
void FinanceController::filterTransactions(std::optional<DateTime> start, std::optional<DateTime> end) {
  m_startDate = start;
  m_endDate = end;
  std::optional<Period> period;
  // Both ends are needed; with one missing, no period applies and rows of all dates pass. The ends
  // count as local calendar days, so their time of day plays no part.
  if (start && end) period = Periods::days(start->toLocal().toQDateTime().date(), end->toLocal().toQDateTime().date());
  QList<VaultTransactionModel> shown;
  for (const VaultTransactionModel& row : std::as_const(m_transactions))
    if (VaultLedger::isCash(row.type) && (!period || period->contains(row.date))) shown << row;
  std::stable_sort(shown.begin(), shown.end(), newestFirst);
  m_filteredTransactions = std::move(shown);
  // The totals cover just the rows shown, while the balance is worked out from all the loaded
  // ones. Choosing another period therefore changes the totals and leaves the balance alone.
  m_totals = VaultFigures::totals(m_filteredTransactions);
  m_vaultBalance = VaultFigures::balance(m_transactions);
  emit figuresChanged();
}

// The text is kept as typed, since the view compares it with its field and the report's label
// quotes it. Trimming and lower-casing are left to applyExpenseFilter.
void FinanceController::searchExpenses(const QString& text) {
  m_expenseSearch = text;
  applyExpenseFilter();
}

// Replaces the earlier period, a range included, but not the search; the two narrow the list
// together.
void FinanceController::filterExpensesByDate(const QString& kind, std::optional<QDate> date) {
  m_expenseFilter = PeriodFilter::of(kind, date);
  applyExpenseFilter();
}

void FinanceController::setExpenseDateRange(QDate start, QDate end) {
  m_expenseFilter = PeriodFilter::between(start, end, PeriodFilter::kRange);
  applyExpenseFilter();
}

// An expense stays if the search is found in its title or its category and its date also passes
// the period. A search for " Rent " finds "Office rent", and one of spaces alone filters nothing.
void FinanceController::applyExpenseFilter() {
  const QString needle = m_expenseSearch.trimmed().toLower();
  // Read once before the loop, so that all expenses are judged against the same day even if
  // midnight passes meanwhile.
  const QDate today = Clock::now().toLocalTime().date();
  QList<ExpenseModel> kept;
  for (const ExpenseModel& expense : std::as_const(m_expenses)) {
    if (!needle.isEmpty() && !expense.title.toLower().contains(needle) && !expense.category.toLower().contains(needle))
      continue;
    if (!m_expenseFilter.keeps(expense.date, today)) continue;
    kept << expense;
  }
  m_filteredExpenses = std::move(kept);
  // Sent even when the result is the same as before, because the search text or the period may
  // have changed without altering the list.
  emit expensesChanged();
}

double FinanceController::totalFilteredExpensesAmount() const {
  double sum = 0;
  for (const ExpenseModel& expense : m_filteredExpenses) sum += expense.amount;
  return sum;
}

// Starts from the label for all expenses and replaces it only when the mode has the dates it
// needs, so a filter lacking them still gets a heading. A search is added at the end in quotes,
// after whichever label was chosen.
QString FinanceController::expensesPeriodLabel() const {
  const PeriodFilter& filter = m_expenseFilter;
  QString label = QStringLiteral("جميع المصروفات");
  if (filter.isRange() && filter.rangeStart && filter.rangeEnd)
    label = QStringLiteral("فترة من: ") + SmartFormatter::screenDate(*filter.rangeStart) + QStringLiteral(" إلى: ") +
            SmartFormatter::screenDate(*filter.rangeEnd);
  else if (filter.mode == PeriodFilter::kWeek)
    label = QStringLiteral("مصروفات هذا الأسبوع");
  else if (filter.reference && filter.mode == PeriodFilter::kDay)
    label = QStringLiteral("مصروفات يوم ") + SmartFormatter::screenDate(*filter.reference);
  else if (filter.reference && filter.mode == PeriodFilter::kMonth)
    label = QStringLiteral("مصروفات شهر ") + Periods::monthName(filter.reference->month()) + u' ' +
            QString::number(filter.reference->year());
  else if (filter.reference && filter.mode == PeriodFilter::kYear)
    label = QStringLiteral("مصروفات سنة ") + QString::number(filter.reference->year());
  if (!m_expenseSearch.isEmpty()) label += QStringLiteral(" — بحث: \"") + m_expenseSearch + u'"';
  return label;
}

// Shows the refusal itself, so callers only have to stop. With no m_may set, everything is
// refused. Permissions other than "vault" get the expenses' message, so a new one needs its own
// text here.
bool FinanceController::allowed(const QString& permission) {
  if (m_may && m_may(permission)) return true;
  show(kAlert,
       permission == QStringLiteral("vault") ? QStringLiteral("ليس لديك صلاحية إدارة الخزينة")
                                             : QStringLiteral("ليس لديك صلاحية إدارة المصروفات"),
       Tone::Error);
  return false;
}

// The warning is shown here, and an empty result tells the caller to stop without a message of its
// own.
std::optional<double> FinanceController::checkedAmount(double amount) {
  const Money::ParseResult checked = Money::check(amount, true);
  if (!checked.ok()) show(kAlert, checked.message(), Tone::Warning);
  return checked.value;
}

// The amount is checked before the title, so bad input in both fields brings up one message, not
// two. The expense comes in by value: fields not set here, such as the id, are carried over, and
// the caller's copy stays unchanged for updateExpense to compare with.
std::optional<ExpenseModel> FinanceController::checkedExpense(ExpenseModel expense, const QString& title, double amount,
                                                              const QString& category, const DateTime& date) {
  const std::optional<double> checked = checkedAmount(amount);
  if (!checked) return std::nullopt;
  if (title.trimmed().isEmpty()) {
    show(kAlert, QStringLiteral("يرجى إدخال عنوان المصروف"), Tone::Warning);
    return std::nullopt;
  }
  expense.title = title.trimmed();
  expense.amount = *checked;
  expense.category = category.trimmed().isEmpty() ? kDefaultCategory : category.trimmed();
  expense.date = date;
  return expense;
}

// Called after each add and edit, without looking whether the category is already known; the
// upsert is left to deal with a name that exists.
QCoro::Task<> FinanceController::storeCategory(QString category) {
  CategoryModel model;
  model.name = category;
  model.type = QStringLiteral("expense");
  co_await m_repository.upsertCategory(model);
}

// The result says whether the expense was written, which is why it is still true when the
// controller disappears during the steps that follow the write.
QCoro::Task<bool> FinanceController::addExpense(QString title, double amount, QString category, DateTime date) {
  if (!allowed(QStringLiteral("expenses"))) co_return false;
  const std::optional<ExpenseModel> checked = checkedExpense(ExpenseModel{}, title, amount, category, date);
  if (!checked) co_return false;
  const ExpenseModel expense = *checked;
  QPointer<FinanceController> self(this);
  try {
    co_await m_repository.addExpense(expense);
    if (!self) co_return true;
    co_await storeCategory(expense.category);
    if (!self) co_return true;
    // Waiting here means a caller that gets true from a living controller can expect the reload to
    // be over.
    co_await reloadsSettled();
    if (!self) co_return true;
    co_return true;
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText{QStringLiteral("فشل حفظ المصروف: ")}, error);
  }
  co_return false;
}

// Only what the form changed goes to the store, onto the expense as stored now: an edit of a stale card never writes
// back figures another device changed meanwhile.
QCoro::Task<bool> FinanceController::updateExpense(ExpenseModel expense, QString title, double amount, QString category,
                                                   DateTime date) {
  // An expense without an id has no stored record to change, and is refused without a message.
  if (!expense.id || !allowed(QStringLiteral("expenses"))) co_return false;
  const std::optional<ExpenseModel> checked = checkedExpense(expense, title, amount, category, date);
  if (!checked) co_return false;
  // The comparison is with the expense as the card showed it. If only the amount went from 100 to
  // 120, just the amount is sent, and a title changed elsewhere in the meantime survives. Because
  // the checked title is trimmed, a stored title with stray spaces counts as changed.
  ExpenseChanges changes;
  if (checked->title != expense.title) changes.title = checked->title;
  if (checked->amount != expense.amount) changes.amount = checked->amount;
  if (checked->category != expense.category) changes.category = checked->category;
  if (checked->date != expense.date) changes.date = checked->date;
  QPointer<FinanceController> self(this);
  try {
    const ExpenseModel edited = co_await m_repository.updateExpense(*expense.id, changes);
    if (!self) co_return true;
    // Uses the category the store returned, which may differ from the card's when another device
    // changed it and this edit left it alone.
    co_await storeCategory(edited.category);
    if (!self) co_return true;
    co_await reloadsSettled();
    if (!self) co_return true;
    show(kSuccess, QStringLiteral("تم تعديل المصروف بنجاح"), Tone::Success);
    co_return true;
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText{QStringLiteral("فشل تعديل المصروف: ")}, error);
  }
  co_return false;
}

// The deletion and its reversal are one write of the store (RecordWriter::deleteExpense).
QCoro::Task<bool> FinanceController::deleteExpenseWithVaultReversal(ExpenseModel expense) {
  if (!expense.id || !allowed(QStringLiteral("expenses"))) co_return false;
  QPointer<FinanceController> self(this);
  try {
    co_await m_repository.deleteExpense(*expense.id);
    if (!self) co_return true;
    co_await reloadsSettled();
    if (!self) co_return true;
    // Shown only after the reload, so the message doesn't appear over a list that still holds the
    // expense.
    show(kSuccess, QStringLiteral("تم حذف المصروف وإعادة المبلغ للخزينة بنجاح"), Tone::Success);
    co_return true;
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText{QStringLiteral("فشل حذف المصروف: ")}, error);
  }
  co_return false;
}

// Title and notes are stored as typed; only the amount is checked. The row is dated at the moment
// of the call, so income can't be entered for another day.
QCoro::Task<bool> FinanceController::addIncome(QString title, double amount, QString notes) {
  if (!allowed(QStringLiteral("vault"))) co_return false;
  const std::optional<double> checked = checkedAmount(amount);
  if (!checked) co_return false;
  VaultTransactionModel row;
  row.title = title;
  row.amount = *checked;
  row.date = DateTime::fromQDateTime(Clock::now());
  row.type = QStringLiteral("add_cash");
  row.notes = notes;
  QPointer<FinanceController> self(this);
  try {
    co_await m_repository.addTransaction(row);
    if (!self) co_return true;
    co_await reloadsSettled();
    if (!self) co_return true;
    co_return true;
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText{QStringLiteral("فشل إضافة المبلغ: ")}, error);
  }
  co_return false;
}

// The task is already under way when it arrives, since a QCoro task starts when it is called, but
// its exception comes out only at the await below. That lets one handler serve the different
// documents.
QCoro::Task<> FinanceController::handOver(QCoro::Task<> document, QString operation) {
  const AliveGuard self = alive();
  try {
    co_await std::move(document);
  } catch (const std::exception& error) {
    // The log line is written even if the controller has gone; the message on screen needs it
    // alive.
    qCWarning(lcUi).noquote() << "[FinanceController]" << operation;
    if (self) showFailure(FailureText::fixed(ControllerFailures::kReportFailed), error);
  }
}

QCoro::Task<> FinanceController::printTransactionReceipt(VaultTransactionModel row) {
  if (!m_documents) {
    show(kAlert, kNoPrinting, Tone::Warning);
    co_return;
  }
  const AliveGuard self = alive();
  // Stays empty when the row names no person or the person isn't found, and the receipt is still
  // printed.
  std::optional<QString> party;
  if (row.personId) {
    const std::optional<PersonModel> person = co_await m_repository.getPerson(*row.personId);
    if (!self) co_return;
    if (person) party = person->name;
  }
  // The balance is taken from the row, as it stood after that transaction, so reprinting an old
  // receipt doesn't show today's figure.
  QCoro::Task<> receipt =
      m_documents->showTransactionReceipt(row, party, BalanceSnapshot::printed(m_settings, row.balanceAfter));
  co_await handOver(std::move(receipt), QStringLiteral("printTransactionReceipt"));
}

// The invoice number printed is the one of the invoice the row is linked to; a row without that link prints none,
// rather than a number guessed from its amount and time.
QCoro::Task<> FinanceController::printThermalTransactionReceipt(VaultTransactionModel row,
                                                                std::optional<QString> category) {
  QPointer<FinanceController> self(this);
  try {
    // Thrown rather than shown directly, so a missing printing service goes through the same
    // failure message as an error while printing.
    if (!m_documents) throw AppError(kNoPrinting);
    std::optional<QString> party;
    if (row.personId) {
      const std::optional<PersonModel> person = co_await m_repository.getPerson(*row.personId);
      if (!self) co_return;
      if (person) party = person->name;
    }
    std::optional<QString> number;
    if (row.invoiceId && !row.invoiceId->isEmpty()) {
      // The row's type decides which table its link points into. A row of another type prints no
      // number even if it carries a link.
      if (row.type == u"sale" || row.type == u"sale_return") {
        const std::optional<SaleModel> sale = co_await m_repository.getSale(*row.invoiceId);
        if (sale) number = sale->displayInvoiceNumber();
      } else if (row.type == u"purchase" || row.type == u"purchase_return") {
        const std::optional<PurchaseModel> purchase = co_await m_repository.getPurchase(*row.invoiceId);
        if (purchase) number = QStringLiteral("#") + SupplierStatement::shortNumber(*purchase);
      }
      // One test serves both branches, because until here they use only locals after their wait.
      if (!self) co_return;
    }
    co_await m_documents->printVoucher(party, BalanceSnapshot::printed(m_settings, row.balanceAfter), row, category,
                                       number);
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText{QStringLiteral("فشل طباعة السند حرارياً: ")}, error);
  }
}

// The vault's own row is preferred because it brings what the expense lacks, such as the balance
// after it. If none is loaded, a row is built from the expense with the sign the vault uses: an
// expense of 50 becomes -50.
QCoro::Task<> FinanceController::printThermalExpenseReceipt(ExpenseModel expense) {
  VaultTransactionModel row;
  if (const std::optional<VaultTransactionModel> own = ExpenseRows::ownRow(expense, m_transactions)) {
    row = *own;
  } else {
    row.id = expense.id;
    row.title = ExpenseRows::kTitlePrefix + expense.title;
    row.amount = -expense.amount;
    row.date = expense.date;
    row.type = VaultLedger::kExpense;
  }
  co_await printThermalTransactionReceipt(row, expense.category);
}

QCoro::Task<> FinanceController::printExpenseReceipt(ExpenseModel expense) {
  if (!m_documents) {
    show(kAlert, kNoPrinting, Tone::Warning);
    co_return;
  }
  QCoro::Task<> receipt = m_documents->showExpenseReceipt(std::move(expense));
  co_await handOver(std::move(receipt), QStringLiteral("printExpenseReceipt"));
}

// An empty list is reported before missing printing, so the user hears first about the filter,
// which they can change.
QCoro::Task<> FinanceController::printFilteredExpensesReport() {
  if (m_filteredExpenses.isEmpty()) {
    show(kAlert, QStringLiteral("لا توجد مصروفات لطباعتها"), Tone::Warning);
    co_return;
  }
  if (!m_documents) {
    show(kAlert, kNoPrinting, Tone::Warning);
    co_return;
  }
  // List and label are taken in the same call, so the heading names the filter that produced these
  // rows.
  QCoro::Task<> report = m_documents->showExpensesReport(m_filteredExpenses, expensesPeriodLabel());
  co_await handOver(std::move(report), QStringLiteral("printFilteredExpensesReport"));
}

QCoro::Task<> FinanceController::generatePdfReport() {
  if (!m_documents) {
    show(kAlert, kNoPrinting, Tone::Warning);
    co_return;
  }
  // The rows follow the chosen dates, but the balance passed along is that of the whole vault.
  QCoro::Task<> report = m_documents->showVaultReport(m_startDate, m_endDate, m_filteredTransactions, m_vaultBalance);
  co_await handOver(std::move(report), QStringLiteral("generatePdfReport"));
}
