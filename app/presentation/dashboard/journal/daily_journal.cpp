/*
 * Builds one day's journal from the local store, words its rows and hands it over for export.
 * DailyJournal holds the selected day; showDay, stepDays and showToday all end in load(), which
 * reads the records, lets DailyJournalDay::of do the sums in one step without awaits, and emits
 * dayLoaded. Loads may overlap, so a round number decides whose result is kept and a counter
 * drives the loading flag. exportDay() works from the last day loaded, m_day. JournalRows gives
 * labels, badges and signs from a single record and keeps no state beyond its constant tables.
 */
#include "presentation/dashboard/journal/daily_journal.h"

#include <QPointer>
#include <algorithm>

#include "core/clock.h"
#include "core/logging.h"
#include "core/utils/money.h"
#include "core/utils/period.h"
#include "presentation/dashboard/analytics/report_documents.h"
#include "presentation/frame/alive_guard.h"
#include "services/repository/local_repository.h"
#include "services/rules/sale_profit.h"
#include "services/rules/vault_ledger.h"

namespace {

// Works for any record with `isDeleted` and `date`. Newest first; the stable sort keeps records of
// the same instant in the order they were read.
template <typename Record>
QList<Record> onDay(const QList<Record>& records, const Period& day) {
  QList<Record> kept;
  for (const Record& record : records)
    if (!record.isDeleted && day.contains(record.date)) kept.append(record);
  std::stable_sort(kept.begin(), kept.end(), [](const Record& a, const Record& b) { return a.date > b.date; });
  return kept;
}

QString shortId(const QString& id) {
  return id.left(4);
}

}  // namespace

// Expects sales of other days too, since a return made on this day may belong to an older sale;
// onDay() narrows the lists afterwards.
DailyJournalDay DailyJournalDay::of(QDate day, const QList<SaleModel>& sales, const SaleLines& lines,
                                    const QList<PurchaseModel>& purchases, const QList<ExpenseModel>& expenses,
                                    const QList<VaultTransactionModel>& rows, const QList<PersonModel>& persons) {
  const Period period = Periods::day(day);
  DailyJournalDay journal;
  journal.day = day;
  // Names are looked up by id, so a person without one is skipped. Whoever is not a supplier lands
  // among the customers.
  for (const PersonModel& person : persons) {
    if (!person.id) continue;
    (person.type == VaultLedger::kSupplier ? journal.supplierNames : journal.customerNames)
        .insert(*person.id, person.name);
  }
  QList<SaleModel> counted;
  const Period::Instants within = period.instants();
  for (const SaleModel& sale : sales) {
    if (sale.isQuotation || sale.isDeleted) continue;
    counted.append(sale);
    // The lines are found by the sale's id, and a sale with no mark of a return has nothing to
    // list, so both cases skip the profit computation.
    if (!sale.id || (!sale.returnedAt && sale.returns.isEmpty())) continue;
    for (const InvoiceReturn& entry : SaleProfit::of(sale, lines.value(*sale.id)).returns)
      if (within.contains(entry.at)) journal.returns.append({sale, entry.value, entry.at, entry.full});
  }
  // Sorted here because returns are ordered by their own time, which onDay() does not look at.
  std::stable_sort(journal.returns.begin(), journal.returns.end(),
                   [](const DailyReturn& a, const DailyReturn& b) { return a.at > b.at; });
  journal.sales = onDay(counted, period);
  journal.purchases = onDay(purchases, period);
  journal.expenses = onDay(expenses, period);
  journal.rows = onDay(rows, period);

  // Net of the day's returns, so the total can be less than the listed sales add up to: 200 sold
  // and 50 returned from an older sale give 150.
  const PeriodTrade trade = PeriodTrade::of(counted, lines, period);
  journal.totalSales = trade.netSales;
  journal.cashSales = trade.cashSales;
  journal.creditSales = trade.creditSales;
  // paidIn and paidOut serve only the fallback for netCash below.
  double paidIn = 0;
  for (const SaleModel& sale : journal.sales) paidIn += sale.amountPaid;
  journal.totalPurchases = PeriodPurchases::of(purchases, period).total;
  double paidOut = 0;
  for (const PurchaseModel& purchase : journal.purchases) paidOut += purchase.amountPaid;
  for (const ExpenseModel& expense : journal.expenses) journal.totalExpenses += expense.amount;
  // A flag and not a test for zero: cash rows of 100 and -100 add up to 0, and that 0 must stand.
  bool anyCashRow = false;
  double cash = 0;
  for (const VaultTransactionModel& row : journal.rows) {
    if (!VaultLedger::isCash(row.type)) continue;
    anyCashRow = true;
    cash += row.amount;
  }
  // The vault's cash rows decide when the day has any. Otherwise the cash is worked out from the
  // invoices and expenses: 300 paid in, 120 paid out and 30 of expenses give 150.
  journal.netCash = anyCashRow ? cash : paidIn - paidOut - journal.totalExpenses;
  return journal;
}

// No customer id means a cash customer. An id with no known name is shown by its first four
// characters, so the row never goes without a label.
QString DailyJournalDay::customerName(const SaleModel& sale) const {
  if (!sale.customerId || sale.customerId->isEmpty()) return QStringLiteral("عميل نقدي");
  return customerNames.value(*sale.customerId, QStringLiteral("عميل #") + shortId(*sale.customerId));
}

QString DailyJournalDay::supplierName(const PurchaseModel& purchase) const {
  if (!purchase.supplierId || purchase.supplierId->isEmpty()) return QStringLiteral("مورد نقدي");
  return supplierNames.value(*purchase.supplierId, QStringLiteral("مورد #") + shortId(*purchase.supplierId));
}

namespace JournalRows {

namespace {
// Shared by vaultTypeLabel() and vaultSign(), so a discount's wording and its sign agree. Either
// the word in the title or a negative amount is enough.
bool earnedDiscount(const VaultTransactionModel& row) {
  return row.title.contains(QStringLiteral("مكتسب")) || row.amount < 0;
}
}  // namespace

// Any payment type other than "cash" is shown as credit.
QString paymentBadge(const SaleModel& sale) {
  return sale.paymentType == u"cash" ? QStringLiteral("نقدي") : QStringLiteral("آجل");
}

// An overpaid invoice reads as fully paid too: total 100 with 120 paid leaves -20.
QString remainingText(double total, double amountPaid) {
  const double left = total - amountPaid;
  return left > 0 ? QStringLiteral("متبقي: ") + Money::text(left) : QStringLiteral("مدفوع بالكامل");
}

bool isBookEntry(const VaultTransactionModel& row) {
  return !VaultLedger::isCash(row.type);
}

QString vaultTypeLabel(const VaultTransactionModel& row) {
  static const QHash<QString, QString> kLabels{
      {VaultLedger::kDebtIncrease, QStringLiteral("زيادة دين آجل (غير نقدي)")},
      {VaultLedger::kDebtDecrease, QStringLiteral("تخفيض دين آجل (غير نقدي)")},
      {QStringLiteral("sale"), QStringLiteral("دخل مبيعات")},
      {QStringLiteral("purchase"), QStringLiteral("صرف مشتريات")},
      {VaultLedger::kExpense, QStringLiteral("صرف مصروفات")},
      {QStringLiteral("sale_return"), QStringLiteral("صرف مرتجع مبيعات")},
      {QStringLiteral("purchase_return"), QStringLiteral("دخل مرتجع مشتريات")},
      {QStringLiteral("deposit"), QStringLiteral("إيداع نقدي")},
      {QStringLiteral("withdraw"), QStringLiteral("سحب نقدي")},
  };
  // Kept out of the table because a discount's label depends on the row, not on its type alone.
  if (row.type == VaultLedger::kDiscount)
    return earnedDiscount(row) ? QStringLiteral("خصم مكتسب (وفر للمنشأة)")
                               : QStringLiteral("خصم مسموح به (تنازل للعميل)");
  if (const auto label = kLabels.constFind(row.type); label != kLabels.cend()) return *label;
  // A type the table does not know is worded by its amount; zero reads as outgoing.
  return row.amount > 0 ? QStringLiteral("إيداع / دخل") : QStringLiteral("سحب / صرف");
}

QString vaultSign(const VaultTransactionModel& row) {
  // These three types are settled before the amount is looked at, as the general rule below would
  // let its sign decide.
  if (row.type == VaultLedger::kDiscount) return earnedDiscount(row) ? QStringLiteral("+") : QStringLiteral("-");
  if (row.type == VaultLedger::kDebtIncrease) return QStringLiteral("+");
  if (row.type == VaultLedger::kDebtDecrease) return QStringLiteral("-");
  static const QStringList kIn{QStringLiteral("deposit"), QStringLiteral("sale"), QStringLiteral("purchase_return")};
  static const QStringList kOut{QStringLiteral("withdraw"), QStringLiteral("purchase"), VaultLedger::kExpense,
                                QStringLiteral("sale_return")};
  const bool incoming = row.amount > 0 || kIn.contains(row.type);
  const bool outgoing = row.amount < 0 || kOut.contains(row.type);
  // A plus needs a sign of money in and none of money out: a "sale" row of -50 is incoming by type
  // but outgoing by amount and gets a minus, as does an unknown type with amount 0.
  return incoming && !outgoing ? QStringLiteral("+") : QStringLiteral("-");
}

}  // namespace JournalRows

// Starts on today by the Clock but reads nothing; the journal stays empty until a load.
DailyJournal::DailyJournal(LocalRepository& repository, ReportDocuments* documents, QObject* parent)
    : QObject(parent), m_repository(repository), m_documents(documents), m_selected(Clock::now().date()) {}

// Asks the clock at each call, so the answer turns false once midnight passes.
bool DailyJournal::isToday() const {
  return m_selected == Clock::now().date();
}

QCoro::Task<> DailyJournal::load() {
  const AliveGuard self(this);
  // The repository outlives this object, which may be gone after an await.
  LocalRepository& repository = m_repository;
  // Day and round are taken before the first await, since another call may change m_selected while
  // this one waits.
  const QDate day = m_selected;
  const quint64 round = ++m_round;
  // With overlapping loads the signal goes out only when the first starts and when the last one
  // ends.
  if (m_loads++ == 0) emit isLoadingChanged();
  try {
    const QList<PersonModel> persons = co_await repository.getPersons();
    const QList<SaleModel> sales = co_await repository.getSales(std::nullopt, std::nullopt, false);
    const Period::Instants within = Periods::day(day).instants();
    QStringList ids;
    // Lines are read only for sales that touch the day; PeriodTrade::of skips the others by the
    // same test.
    for (const SaleModel& sale : sales)
      if (sale.id && InvoiceFiguresRule::touches(sale, within)) ids << *sale.id;
    const SaleLines lines = co_await repository.getMultiSaleItems(ids);
    const QList<PurchaseModel> purchases = co_await repository.getPurchases();
    const QList<ExpenseModel> expenses = co_await repository.getExpenses();
    const QList<VaultTransactionModel> rows = co_await repository.getTransactions();
    // A load overtaken by a newer one (the day stepped again) leaves the newer one's day.
    if (self && round == m_round) {
      m_day = DailyJournalDay::of(day, sales, lines, purchases, expenses, rows, persons);
      emit dayLoaded();
    }
  } catch (const std::exception& error) {
    if (self) qCWarning(lcUi).noquote() << "[DailyJournal] Error loading the day:" << error.what();
  }
  // Reached after a failure as well, which leaves the earlier m_day in place. `self` is tested
  // first so that the counter is not touched once the object is gone.
  if (self && --m_loads == 0) emit isLoadingChanged();
}

// Loads even when the day is unchanged, so asking for the same day again serves as a refresh. The
// day is set before load(), which reads it from m_selected.
QCoro::Task<> DailyJournal::showDay(QDate day) {
  if (day != m_selected) {
    m_selected = day;
    emit selectedDayChanged();
  }
  return load();
}

QCoro::Task<> DailyJournal::stepDays(int days) {
  return showDay(m_selected.addDays(days));
}

QCoro::Task<> DailyJournal::showToday() {
  return showDay(Clock::now().date());
}

QCoro::Task<> DailyJournal::exportDay() {
  if (!m_documents) co_return;
  const AliveGuard self(this);
  m_isExporting = true;
  emit isExportingChanged();
  try {
    co_await m_documents->showDailySummaryReport(m_day);
  } catch (const std::exception& error) {
    // Once the journal is gone, a failed export is neither logged nor shown.
    if (self) {
      qCWarning(lcUi).noquote() << "[DailyJournal] Error exporting the journal:" << error.what();
      emit messageShown(QStringLiteral("خطأ"), QStringLiteral("حدث خطأ أثناء إعداد تقرير اليومية"));
    }
  }
  // The flag is lowered after success and after a caught failure alike, but not on an object
  // destroyed during the export.
  if (!self) co_return;
  m_isExporting = false;
  emit isExportingChanged();
}
