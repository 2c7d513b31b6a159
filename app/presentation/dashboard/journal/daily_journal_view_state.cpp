/*
 * Turns the day held by the journal model into the texts, cards and rows the QML screen binds to.
 * User actions start tasks on the model; its signals are relayed as this object's notify signals,
 * after which the getters read the model's day again. The row list is pushed instead: rowsChanged
 * runs showRows, which rebuilds m_rows for the chosen tab. Without a repository there is no model,
 * so the getters fall back to neutral values and the actions do nothing.
 */
#include "presentation/dashboard/journal/daily_journal_view_state.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/dashboard/analytics/report_documents.h"
#include "presentation/dashboard/analytics/report_period_bar.h"
#include "presentation/dashboard/journal/daily_journal.h"
#include "presentation/frame/navigator.h"
#include "services/repository/local_repository.h"
#include "services/rules/vault_ledger.h"

namespace {

// Passed to the screen as strings inside the card and row maps. Grey is kept for debt adjustments,
// so it does not read as money in or out.
const QString kGreen = QStringLiteral("#10B981");
const QString kAmber = QStringLiteral("#F59E0B");
const QString kRed = QStringLiteral("#EF4444");
const QString kBlue = QStringLiteral("#3B82F6");
const QString kGrey = QStringLiteral("#94A3B8");

// The type is tested before the sign: a discount is blue or amber, a debt adjustment grey
// whichever way it goes, and only the remaining types get green or red. A sign other than "+"
// counts as minus.
QString vaultColour(const VaultTransactionModel& row, const QString& sign) {
  const bool plus = sign == u"+";
  if (row.type == VaultLedger::kDiscount) return plus ? kBlue : kAmber;
  if (row.type == VaultLedger::kDebtIncrease || row.type == VaultLedger::kDebtDecrease) return kGrey;
  return plus ? kGreen : kRed;
}

// Only a positive remainder is red: 100 with 60 paid leaves 40 and is red, while 100 with 100 or
// 120 paid gives 0 or -20 and is green.
QString remainingColour(double total, double paid) {
  return total - paid > 0 ? kRed : kGreen;
}

// One row of the journal's list, as the screen reads it.
struct JournalRow {
  // The row builders use designated initializers, which must follow this declaration order. A
  // field a builder leaves out stays empty, or false for bookEntry.
  QString title;
  QString badge;
  QString badgeColour;
  bool bookEntry = false;
  QString line;
  QString amount;
  QString amountColour;
  QString note;
  QString noteColour;
  QString accent;

  // The keys are the role names m_rows is constructed with in the header, so a new field has to be
  // added in both places.
  QVariantMap toMap() const {
    return {{"title", title},
            {"badge", badge},
            {"badgeColour", badgeColour},
            {"bookEntry", bookEntry},
            {"line", line},
            {"amount", amount},
            {"amountColour", amountColour},
            {"note", note},
            {"noteColour", noteColour},
            {"accent", accent}};
  }
};

}  // namespace

DailyJournalViewState::DailyJournalViewState(DailyJournalServices services, QObject* parent)
    : QObject(parent),
      m_repository(services.repository),
      m_navigator(services.navigator),
      m_settings(services.settings),
      m_amounts(m_settings, services.currency) {
  // The model takes the repository by reference, so it can exist only when there is one. A null
  // m_journal is how the other methods recognise the state without a store.
  if (m_repository) {
    m_journal = std::make_unique<DailyJournal>(*m_repository, services.documents);
    // A new selected day refreshes the date and the other dayChanged properties, but not the rows:
    // those come from the loaded records and wait for dayLoaded.
    connect(m_journal.get(), &DailyJournal::selectedDayChanged, this, &DailyJournalViewState::dayChanged);
    connect(m_journal.get(), &DailyJournal::dayLoaded, this, &DailyJournalViewState::dayChanged);
    connect(m_journal.get(), &DailyJournal::dayLoaded, this, &DailyJournalViewState::rowsChanged);
    connect(m_journal.get(), &DailyJournal::isLoadingChanged, this, &DailyJournalViewState::loadingChanged);
    connect(m_journal.get(), &DailyJournal::isExportingChanged, this, &DailyJournalViewState::exportingChanged);
    connect(m_journal.get(), &DailyJournal::messageShown, this, [this](const QString& title, const QString& message) {
      if (m_navigator)
        m_navigator->showSnackbar({.title = title, .message = message, .tone = SnackbarRequest::Tone::Error});
    });
  }
  // Masking is written into the row strings when they are built, so a privacy switch has to
  // rebuild the rows as well as make the screen read the figure cards again.
  if (m_settings) {
    connect(m_settings, &SettingsService::isPrivacyModeEnabledChanged, this, &DailyJournalViewState::dayChanged);
    connect(m_settings, &SettingsService::isPrivacyModeEnabledChanged, this, &DailyJournalViewState::rowsChanged);
  }
  // Emitting rowsChanged is therefore enough to refill the list. The direct call below covers the
  // time before the first signal.
  connect(this, &DailyJournalViewState::rowsChanged, this, &DailyJournalViewState::showRows);
  showRows();
}

// Defined here because the header only forward-declares DailyJournal, and unique_ptr needs the
// complete type to delete it.
DailyJournalViewState::~DailyJournalViewState() = default;

// QML calls this once the component's initial properties are set, so the first read starts here
// and not in the constructor.
void DailyJournalViewState::componentComplete() {
  if (!m_journal) return;
  detach(m_journal->load(), lcUi(), QStringLiteral("DailyJournalViewState load"));
}

QString DailyJournalViewState::dateText() const {
  return m_journal ? SmartFormatter::screenDate(m_journal->selectedDay()) : QString();
}

// Without a model the day counts as today.
bool DailyJournalViewState::isToday() const {
  return !m_journal || m_journal->isToday();
}

bool DailyJournalViewState::loading() const {
  return m_journal && m_journal->isLoading();
}

bool DailyJournalViewState::exporting() const {
  return m_journal && m_journal->isExporting();
}

bool DailyJournalViewState::canExport() const {
  return m_journal && !m_journal->day().isEmpty();
}

// The invoice and expense counts do not pass through m_amounts, unlike the sums. The net cash card
// is blue from zero upwards and red only below it.
QVariantList DailyJournalViewState::figureCards() const {
  if (!m_journal) return {};
  const DailyJournalDay& day = m_journal->day();
  const auto card = [](const QString& title, const QString& value, const QString& subtitle, const QString& colour) {
    return QVariantMap{{"title", title}, {"value", value}, {"subtitle", subtitle}, {"colour", colour}};
  };
  return {card("إجمالي المبيعات", m_amounts.money(day.totalSales),
               "نقدي: " + m_amounts.plain(day.cashSales) + " | آجل: " + m_amounts.plain(day.creditSales), kGreen),
          card("إجمالي المشتريات", m_amounts.money(day.totalPurchases),
               QString::number(day.purchases.size()) + " فاتورة توريد", kAmber),
          card("إجمالي المصروفات", m_amounts.money(day.totalExpenses),
               QString::number(day.expenses.size()) + " بند مصروفات", kRed),
          card("صافي النقدية اليومية", m_amounts.money(day.netCash), "المتحصلات - المدفوعات والمصروفات",
               day.netCash >= 0 ? kBlue : kRed)};
}

// The titles must stay in the order of kSalesTab to kVaultTab, since the position is the tab's
// number.
QStringList DailyJournalViewState::tabTitles() const {
  const DailyJournalDay empty;
  // Both branches are const lvalues of one type, so the reference binds without copying the day's
  // lists.
  const DailyJournalDay& day = m_journal ? m_journal->day() : empty;
  const auto title = [](const char* name, qsizetype count) {
    return QString::fromUtf8(name) + QStringLiteral(" (") + QString::number(count) + u')';
  };
  return {title("المبيعات", day.sales.size()), title("المشتريات", day.purchases.size()),
          title("المصروفات", day.expenses.size()), title("الخزينة", day.rows.size())};
}

// Repeating the current tab or passing one outside 0 to 3 changes nothing and emits nothing. m_tab
// is set before the signals because emptyText and showRows read it in response.
void DailyJournalViewState::setTab(int tab) {
  if (tab == m_tab || tab < kSalesTab || tab > kVaultTab) return;
  m_tab = tab;
  emit tabChanged();
  emit rowsChanged();
}

// Without settings the formatter gets no preference and chooses the clock style itself.
QString DailyJournalViewState::time(const DateTime& when) const {
  return SmartFormatter::formatTimeOnly(when, m_settings ? std::optional<bool>(m_settings->is24Hour()) : std::nullopt);
}

void DailyJournalViewState::showRows() {
  if (!m_journal) return;
  const DailyJournalDay& day = m_journal->day();
  switch (m_tab) {
    case kSalesTab:
      m_rows.setRows(saleRows(day));
      break;
    case kPurchasesTab:
      m_rows.setRows(purchaseRows(day));
      break;
    case kExpensesTab:
      m_rows.setRows(expenseRows(day));
      break;
    // Only the vault tab can arrive here, as setTab keeps m_tab between 0 and 3.
    default:
      m_rows.setRows(vaultRows(day));
  }
}

// Only a sum still owed is masked. In privacy mode 100 with 60 paid shows the label and the mask,
// while 100 with 100 paid falls through to the usual text, which has no amount to hide.
QString DailyJournalViewState::remainingNote(double total, double paid) const {
  if (m_amounts.isPrivate() && total - paid > 0) return QStringLiteral("متبقي: ") + ReportAmounts::kMasked;
  return JournalRows::remainingText(total, paid);
}

// Sales come first and returns are appended after them, each group in the model's order; the two
// are not merged by time. A return shows the time it was made, not that of its sale, and its
// binding names follow the member order of DailyReturn. In privacy mode the mask replaces its
// minus sign too.
QList<QVariantMap> DailyJournalViewState::saleRows(const DailyJournalDay& day) const {
  QList<QVariantMap> rows;
  for (const SaleModel& sale : day.sales) {
    // Every payment type but cash is amber, partial payments included, which keeps the colour in
    // step with the text from paymentBadge.
    const QString tone = sale.paymentType == u"cash" ? kGreen : kAmber;
    rows << JournalRow{.title = "#" + sale.displayInvoiceNumber(),
                       .badge = JournalRows::paymentBadge(sale),
                       .badgeColour = tone,
                       .line = day.customerName(sale) + " • " + time(sale.date),
                       .amount = m_amounts.money(sale.total),
                       .note = remainingNote(sale.total, sale.amountPaid),
                       .noteColour = remainingColour(sale.total, sale.amountPaid),
                       .accent = tone}
                .toMap();
  }
  // The day's returns, of its own sales or earlier ones: what the sales figure took off.
  for (const auto& [sale, value, at, full] : day.returns)
    rows << JournalRow{.title = "#" + sale.displayInvoiceNumber(),
                       .badge = QStringLiteral("مرتجع"),
                       .badgeColour = kRed,
                       .line = day.customerName(sale) + " • " + time(at),
                       .amount = m_amounts.isPrivate() ? ReportAmounts::kMasked : "-" + m_amounts.money(value),
                       .amountColour = kRed,
                       .note = full ? QStringLiteral("مرتجع كامل") : QStringLiteral("مرتجع جزئي"),
                       .noteColour = kRed,
                       .accent = kRed}
                .toMap();
  return rows;
}

// Purchases carry no badge, so the supplier joins the invoice number in the title. The accent is
// amber whether paid or not; the note and its colour tell what is owed.
QList<QVariantMap> DailyJournalViewState::purchaseRows(const DailyJournalDay& day) const {
  QList<QVariantMap> rows;
  for (const PurchaseModel& purchase : day.purchases)
    rows << JournalRow{.title = "#" + purchase.displayInvoiceNumber() + " • " + day.supplierName(purchase),
                       .line = time(purchase.date),
                       .amount = m_amounts.money(purchase.total),
                       .note = remainingNote(purchase.total, purchase.amountPaid),
                       .noteColour = remainingColour(purchase.total, purchase.amountPaid),
                       .accent = kAmber}
                .toMap();
  return rows;
}

QList<QVariantMap> DailyJournalViewState::expenseRows(const DailyJournalDay& day) const {
  QList<QVariantMap> rows;
  for (const ExpenseModel& expense : day.expenses)
    rows << JournalRow{.title = expense.title,
                       .line = expense.category + " • " + time(expense.date),
                       .amount = m_amounts.money(expense.amount),
                       .amountColour = kRed,
                       .accent = kRed}
                .toMap();
  return rows;
}

QList<QVariantMap> DailyJournalViewState::vaultRows(const DailyJournalDay& day) const {
  QList<QVariantMap> rows;
  for (const VaultTransactionModel& row : day.rows) {
    // Worked out once so that the colour and the printed sign agree. The amount below goes through
    // std::abs because the sign is prefixed separately: a stored -50 with "-" would otherwise show
    // two minus signs.
    const QString sign = JournalRows::vaultSign(row);
    const QString colour = vaultColour(row, sign);
    rows << JournalRow{.title = row.title,
                       .bookEntry = JournalRows::isBookEntry(row),
                       .line = JournalRows::vaultTypeLabel(row) + " • " + time(row.date),
                       .amount = m_amounts.isPrivate() ? ReportAmounts::kMasked
                                                       : sign + m_amounts.money(std::abs(row.amount)),
                       .amountColour = colour,
                       .accent = colour}
                .toMap();
  }
  return rows;
}

// Indexed by m_tab, so the texts must keep the order of the tab constants.
QString DailyJournalViewState::emptyText() const {
  static const QStringList kTexts{QStringLiteral("لا توجد فواتير مبيعات مسجلة في هذا اليوم"),
                                  QStringLiteral("لا توجد فواتير مشتريات مسجلة في هذا اليوم"),
                                  QStringLiteral("لا توجد مصروفات مسجلة في هذا اليوم"),
                                  QStringLiteral("لا توجد حركات خزينة مسجلة في هذا اليوم")};
  return kTexts.value(m_tab);
}

void DailyJournalViewState::previousDay() {
  if (m_journal) detach(m_journal->stepDays(-1), lcUi(), QStringLiteral("DailyJournalViewState previous day"));
}

void DailyJournalViewState::nextDay() {
  if (m_journal) detach(m_journal->stepDays(1), lcUi(), QStringLiteral("DailyJournalViewState next day"));
}

void DailyJournalViewState::showToday() {
  if (m_journal) detach(m_journal->showToday(), lcUi(), QStringLiteral("DailyJournalViewState today"));
}

void DailyJournalViewState::refresh() {
  if (m_journal) detach(m_journal->load(), lcUi(), QStringLiteral("DailyJournalViewState refresh"));
}

void DailyJournalViewState::pickDate() {
  if (!m_journal || !m_navigator) return;
  // A lambda without captures: captures would live in the closure, which is gone once pickDate
  // returns, while parameters are copied into the coroutine's frame. The QPointers let it notice
  // that the screen or navigator was destroyed while it was suspended.
  auto pick = [](QPointer<DailyJournalViewState> self, QPointer<Navigator> navigator,
                 LocalRepository* repository) -> QCoro::Task<> {
    // Read from the repository once and then kept, so later openings go straight to the dialog.
    if (!self->m_earliestDay) {
      QCoro::Task<QDate> reading = ReportPeriodBar::readEarliestDay(repository);
      const QDate earliest = co_await std::move(reading);
      // Either object may have gone during the read, so both are checked before being used again.
      if (!self || !navigator) co_return;
      self->m_earliestDay = earliest;
    }
    const QDate first = *self->m_earliestDay;
    const QDate last = latestPickableDay();
    // Stepping has no bounds, so the selected day can lie outside the picker's range: 5 March 2035
    // opens the dialog on 1 January 2035. std::clamp requires that first is not later than last.
    const QVariantMap properties{
        {"selectedDate", std::clamp(self->m_journal->selectedDay(), first, last).toString(Qt::ISODate)},
        {"minimumDate", first.toString(Qt::ISODate)},
        {"maximumDate", last.toString(Qt::ISODate)}};
    QCoro::Task<QVariant> closing = navigator->openDialog(QStringLiteral("DatePickerDialog"), properties);
    const QDate picked = QDate::fromString((co_await std::move(closing)).toString(), Qt::ISODate);
    // A dialog closed without a date gives text that does not parse, hence an invalid day.
    // Choosing the day already selected does not load it again.
    if (!self || !self->m_journal || !picked.isValid() || picked == self->m_journal->selectedDay()) co_return;
    QCoro::Task<> showing = self->m_journal->showDay(picked);
    co_await std::move(showing);
  };
  detach(pick(this, m_navigator, m_repository), lcUi(), QStringLiteral("DailyJournalViewState pick date"));
}

void DailyJournalViewState::exportDay() {
  // canExport also covers a missing model, so m_journal is not null when it is used here.
  if (canExport()) detach(m_journal->exportDay(), lcUi(), QStringLiteral("DailyJournalViewState export"));
}
