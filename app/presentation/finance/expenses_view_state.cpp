/*
 * Feeds a QML expense screen from the finance controller's lists and turns the user's actions into
 * controller calls, sheets and dialogs. The search, the period and the expenses stay in the
 * controller: a choice made here is written to it, comes back as expensesChanged and is passed on
 * as changed, which refreshes the bound properties and rebuilds the cards. The cards hold finished
 * text, so a change of settings, currency or access takes the same way. Actions on a card carry
 * only the expense's id, and expenseOf turns it back into the model. The collaborators are
 * QPointers tested before use, since this object doesn't own them.
 */
#include "presentation/finance/expenses_view_state.h"

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/finance/expense_form.h"
#include "presentation/finance/finance_controller.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/categories/category_controller.h"
#include "services/auth/auth_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

namespace {

// Takes the place of the figure only: money() still puts the currency symbol after it.
const QString kMask = QStringLiteral("****");

}  // namespace

ExpensesViewState::ExpensesViewState(FinanceController* finance, CategoryController* categories,
                                     SettingsService* settings, CurrencyService* currency, AuthService* auth,
                                     Navigator* navigator, QObject* parent)
    : QObject(parent),
      m_finance(finance),
      m_categories(categories),
      m_settings(settings),
      m_currency(currency),
      m_auth(auth),
      m_navigator(navigator),
      m_periodBar(new PeriodFilterBarState(navigator, PeriodFilterBarState::Pickers::SheetsRecentRange, this)) {
  // The controller may already hold a filter when this object is made, so the bar starts from it
  // rather than from its own default.
  if (m_finance) {
    m_periodBar->setFilter(m_finance->expenseFilter());
    // The bar is brought up to date before changed goes out, so whatever reacts to changed finds
    // the bar and the controller in agreement.
    connect(m_finance, &FinanceController::expensesChanged, this, [this] {
      m_periodBar->setFilter(m_finance->expenseFilter());
      emit changed();
    });
    connect(m_finance, &FinanceController::busyChanged, this, &ExpensesViewState::changed);
  }
  // The bar's choice isn't applied to the cards here; the controller filters and its
  // expensesChanged brings the result back. A range needs both ends to go the first way, and other
  // choices go by mode and reference day.
  connect(m_periodBar, &PeriodFilterBarState::chosen, this, [this](const PeriodFilter& filter) {
    if (!m_finance) return;
    if (filter.isRange() && filter.rangeStart && filter.rangeEnd)
      m_finance->setExpenseDateRange(*filter.rangeStart, *filter.rangeEnd);
    else
      m_finance->filterExpensesByDate(filter.mode, filter.reference);
  });
  // Both settings alter text already written into the rows, the masked amounts and the clock
  // times, so the rows must be built again.
  if (m_settings) {
    connect(m_settings, &SettingsService::isPrivacyModeEnabledChanged, this, &ExpensesViewState::changed);
    connect(m_settings, &SettingsService::is24HourChanged, this, &ExpensesViewState::changed);
  }
  if (m_currency) connect(m_currency, &CurrencyService::currencyChanged, this, &ExpensesViewState::changed);
  if (m_auth) connect(m_auth, &AuthService::accessChanged, this, &ExpensesViewState::changed);
  // Tying showCards to changed means a new source of change only has to emit changed. Nothing has
  // been emitted yet at this point, hence the direct call that follows for the first rows.
  connect(this, &ExpensesViewState::changed, this, &ExpensesViewState::showCards);
  showCards();
}

ExpensesViewState::~ExpensesViewState() = default;

// Neither load is waited for. The expenses arrive through expensesChanged, while the category
// names are read only when a sheet opens.
void ExpensesViewState::componentComplete() {
  if (m_finance) detach(m_finance->fetchData(), lcUi(), QStringLiteral("The expenses' load"));
  if (m_categories) detach(m_categories->fetchCategories(), lcUi(), QStringLiteral("The expense categories' load"));
}

// The whole name has to match: "إيجار" gets the blue look, but "إيجار المكتب" falls through to the
// red one at the end, as does any category not named here.
ExpensesViewState::Look ExpensesViewState::lookOf(const QString& category) {
  const QString name = category.toLower();
  if (name == u"كهرباء" || name == u"مرافق") return {QStringLiteral("#F59E0B"), QStringLiteral("\uea0b")};
  if (name == u"إيجار") return {QStringLiteral("#3B82F6"), QStringLiteral("\ue7ee")};
  if (name == u"رواتب") return {QStringLiteral("#14B8A6"), QStringLiteral("\ue7fd")};
  if (name == u"تشغيل") return {QStringLiteral("#F97316"), QStringLiteral("\ue8b8")};
  if (name == u"صيانة") return {QStringLiteral("#A855F7"), QStringLiteral("\ue869")};
  if (name == u"طباعة") return {QStringLiteral("#06B6D4"), QStringLiteral("\ue8ad")};
  if (name == u"إدارية") return {QStringLiteral("#6366F1"), QStringLiteral("\ue8f9")};
  return {QStringLiteral("#EF4444"), QStringLiteral("\ue227")};
}

bool ExpensesViewState::loading() const {
  return m_finance && m_finance->isLoading();
}

QString ExpensesViewState::search() const {
  return m_finance ? m_finance->expenseSearchQuery() : QString();
}

// Text equal to the current query is dropped. Without that test, a field bound both ways would
// filter again each time changed made it write back what it had just read.
void ExpensesViewState::setSearch(const QString& text) {
  if (m_finance && text != m_finance->expenseSearchQuery()) m_finance->searchExpenses(text);
}

// With privacy mode on, 250 becomes "****" followed by the symbol; without a settings service the
// figure is shown. An empty symbol adds no trailing space.
QString ExpensesViewState::money(double value) const {
  const QString symbol = m_currency ? m_currency->currencySymbol() : QString();
  const QString amount = m_settings && m_settings->isPrivacyModeEnabled() ? kMask : SmartFormatter::format(value);
  return symbol.isEmpty() ? amount : amount + u' ' + symbol;
}

QString ExpensesViewState::totalText() const {
  return money(m_finance ? m_finance->totalFilteredExpensesAmount() : 0);
}

QString ExpensesViewState::countText() const {
  return QString::number(m_finance ? m_finance->filteredExpenses().size() : 0);
}

// Builds the whole list anew on each call, in the controller's order; without a controller the
// list becomes empty.
void ExpensesViewState::showCards() {
  QList<QVariantMap> cards;
  if (m_finance)
    for (const ExpenseModel& expense : m_finance->filteredExpenses()) {
      const Look look = lookOf(expense.category);
      // An expense without an id gets an empty expenseId. expenseOf compares that with an empty
      // optional, which never equals a string, so the actions on such a card find no expense by
      // it.
      cards << QVariantMap{
          {"expenseId", expense.id.value_or(QString())},
          {"title", expense.title},
          {"category", expense.category},
          {"colour", look.colour},
          {"icon", look.icon},
          {"creator", expense.createdByName.value_or(QString())},
          {"amount", money(expense.amount)},
          {"date",
           m_settings ? m_settings->formatDateTime(expense.date) : SmartFormatter::screenDateTime(expense.date)},
      };
    }
  m_cards.setRows(std::move(cards));
}

// Tells a filter that matched nothing from a register with nothing in it; a search or a period is
// enough for the first text.
QString ExpensesViewState::emptyMessage() const {
  return !search().isEmpty() || periodSet() ? QStringLiteral("لا توجد نتائج مطابقة")
                                            : QStringLiteral("لا توجد مصروفات مسجلة");
}

bool ExpensesViewState::periodSet() const {
  return m_finance && m_finance->expenseFilter().mode != PeriodFilter::kAll;
}

// The order of the tests matters: a week needs no date and a range needs its two ends, so both
// come before the test that gives up without a reference day. A day reads without leading zeros,
// for example 5/3/2024, and the mode for all expenses gives an empty sentence.
QString ExpensesViewState::periodSentence() const {
  if (!m_finance) return {};
  const PeriodFilter& filter = m_finance->expenseFilter();
  const QString lead = QStringLiteral("عرض مصروفات ");
  if (filter.mode == PeriodFilter::kWeek) return lead + QStringLiteral("هذا الأسبوع");
  if (filter.isRange() && filter.rangeStart && filter.rangeEnd)
    return lead + QStringLiteral("من ") + SmartFormatter::screenDate(*filter.rangeStart) + QStringLiteral(" إلى ") +
           SmartFormatter::screenDate(*filter.rangeEnd);
  if (!filter.reference) return {};
  const QDate day = *filter.reference;
  if (filter.mode == PeriodFilter::kDay)
    return lead + QStringLiteral("يوم %1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
  if (filter.mode == PeriodFilter::kMonth)
    return lead + QStringLiteral("شهر ") + Periods::monthName(day.month()) + u' ' + QString::number(day.year());
  if (filter.mode == PeriodFilter::kYear) return lead + QStringLiteral("سنة ") + QString::number(day.year());
  return {};
}

// Without an auth service the answer is no.
bool ExpensesViewState::canWrite() const {
  return m_auth && m_auth->hasPermission(QStringLiteral("expenses"));
}

// Lifts the period only; a search stays in force.
void ExpensesViewState::clearPeriod() {
  if (m_finance) m_finance->filterExpensesByDate(PeriodFilter::kAll, std::nullopt);
}

// Looks through expenses() rather than the filtered list, so an id still resolves after the filter
// has moved on. The result is a copy, which a reload can't change while a dialog or a print is
// waiting.
std::optional<ExpenseModel> ExpensesViewState::expenseOf(const QString& expenseId) const {
  if (m_finance)
    for (const ExpenseModel& expense : m_finance->expenses())
      if (expense.id == expenseId) return expense;
  return std::nullopt;
}

void ExpensesViewState::printReport() {
  if (m_finance) detach(m_finance->printFilteredExpensesReport(), lcUi(), QStringLiteral("ExpensesViewState report"));
}

void ExpensesViewState::printThermal(const QString& expenseId) {
  if (const std::optional<ExpenseModel> expense = expenseOf(expenseId); expense && m_finance)
    detach(m_finance->printThermalExpenseReceipt(*expense), lcUi(), QStringLiteral("ExpensesViewState thermal"));
}

void ExpensesViewState::printReceipt(const QString& expenseId) {
  if (const std::optional<ExpenseModel> expense = expenseOf(expenseId); expense && m_finance)
    detach(m_finance->printExpenseReceipt(*expense), lcUi(), QStringLiteral("ExpensesViewState receipt"));
}

void ExpensesViewState::openAdd() {
  openSheet(std::nullopt);
}

void ExpensesViewState::openEdit(const QString& expenseId) {
  if (const std::optional<ExpenseModel> expense = expenseOf(expenseId)) openSheet(*expense);
}

// The permission is tested here as well as through the canWrite property, so a call from QML that
// ignores the property opens nothing.
void ExpensesViewState::openSheet(std::optional<ExpenseModel> expense) {
  if (!m_navigator || !m_finance || !canWrite()) return;
  // The names are fixed at this moment: categories that finish loading later don't reach a sheet
  // already open.
  const QStringList names = m_categories ? m_categories->expenseCategoryNames() : QStringList();
  auto* form = new ExpenseForm(m_finance, m_navigator, std::move(expense), names);
  m_navigator->showBottomSheet(QStringLiteral("ExpenseSheet"), {{"form", QVariant::fromValue(form)}});
}

void ExpensesViewState::askDelete(const QString& expenseId) {
  if (const std::optional<ExpenseModel> expense = expenseOf(expenseId); expense && canWrite())
    detach(confirmDelete(*expense), lcUi(), QStringLiteral("ExpensesViewState delete"));
}

// Takes the expense by value because the coroutine waits for the user long after askDelete and its
// local copy are gone.
QCoro::Task<> ExpensesViewState::confirmDelete(ExpenseModel expense) {
  if (!m_navigator || !m_finance) co_return;
  const QVariantMap question{{"title", QStringLiteral("حذف المصروف")},
                             {"message", QStringLiteral("هل تريد حذف مصروف \"") + expense.title +
                                             QStringLiteral("\"؟\nسيتم إعادة المبلغ للخزينة تلقائياً")},
                             {"confirmText", QStringLiteral("حذف")},
                             {"destructive", true}};
  const AliveGuard self(this);
  // GCC 12: named first.
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("ConfirmDialog"), question);
  const QVariant answer = co_await std::move(asked);
  // The guard comes first because m_finance is a member of this object and can't be read once it
  // is gone. A dialog closed without a yes counts as no.
  if (!self || !m_finance || !answer.toBool()) co_return;
  // The result isn't needed here, as the controller reports success and failure itself.
  co_await m_finance->deleteExpenseWithVaultReversal(expense);
}
