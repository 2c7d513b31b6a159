/*
 * Turns the controller's kept sales, filters and figures into what the history screen binds to,
 * and passes the screen's choices back to it. User input goes down as a call on the controller,
 * and its change signals come back up, relayed as this object's own, upon which the bindings read
 * the getters again. Only the chosen tab is held here; cards and texts are built afresh at each
 * read. The services are optional: without a controller the lists are empty and the figures zero.
 */
#include "presentation/sales/sales_history_view_state.h"

#include "core/detach.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "core/utils/formatters.h"
#include "presentation/frame/navigator.h"
#include "presentation/sales/sales_controller.h"
#include "presentation/sales/sales_history.h"
#include "presentation/widgets/period_filter_bar_state.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

namespace {
// The controller is built over the local repository: without one (no store yet) the screen lists nothing.
SalesController* registeredSales() {
  return ServiceLocator::isRegistered<LocalRepository>() ? ServiceLocator::findIfRegistered<SalesController>()
                                                         : nullptr;
}

// The card's accent and leading icon mark its state before its payment.
struct CardLook {
  QString accent;
  QString icon;
};

// The order decides: a sale both cancelled and returned gets the cancelled look, and payment
// counts only for a sale that is neither. A payment type other than credit or partial falls
// through to the green of a paid sale.
CardLook lookOf(const SaleModel& sale) {
  if (sale.isDeleted) return {QStringLiteral("#94A3B8"), QStringLiteral("\ue14b")};
  if (sale.isReturn) return {QStringLiteral("#EF4444"), QStringLiteral("\ue166")};
  const QString type = sale.effectivePaymentType();
  if (type == QLatin1String("credit")) return {QStringLiteral("#EF4444"), QStringLiteral("\ue8b0")};
  if (type == QLatin1String("partial")) return {QStringLiteral("#F59E0B"), QStringLiteral("\ue8b0")};
  return {QStringLiteral("#10B981"), QStringLiteral("\ue8b0")};
}
}  // namespace

SalesHistoryViewState::SalesHistoryViewState(QObject* parent)
    : SalesHistoryViewState(registeredSales(), ServiceLocator::findIfRegistered<SettingsService>(),
                            ServiceLocator::findIfRegistered<CurrencyService>(),
                            ServiceLocator::findIfRegistered<Navigator>(), parent) {}

SalesHistoryViewState::SalesHistoryViewState(SalesController* sales, SettingsService* settings,
                                             CurrencyService* currency, Navigator* navigator, QObject* parent)
    : QObject(parent),
      m_sales(sales),
      m_settings(settings),
      m_currency(currency),
      m_periodBar(new PeriodFilterBarState(navigator, PeriodFilterBarState::Pickers::Dialogs, this)) {
  // The controller may already hold a period from an earlier visit, so the bar takes it at once
  // instead of waiting for the first change.
  if (m_sales) {
    m_periodBar->setFilter(m_sales->dateFilter());
    // The bar is brought up to date before the signal goes out, so whatever reads it in response
    // sees the current period.
    connect(m_sales, &SalesController::salesChanged, this, [this] {
      m_periodBar->setFilter(m_sales->dateFilter());
      emit salesChanged();
    });
    // The loading flag notifies through salesChanged, so a change of busy state has to be relayed
    // as one. The same goes for customers, whose names are looked up while the cards are built.
    connect(m_sales, &SalesController::busyChanged, this, &SalesHistoryViewState::salesChanged);
    connect(m_sales, &SalesController::customersChanged, this, &SalesHistoryViewState::salesChanged);
    connect(m_sales, &SalesController::salesSearchChanged, this, &SalesHistoryViewState::searchChanged);
  }
  // A range is passed on as such only with both ends set; otherwise the mode and its reference
  // date are sent. The controller is checked at each choice because it can be gone before this
  // screen is.
  connect(m_periodBar, &PeriodFilterBarState::chosen, this, [this](const PeriodFilter& filter) {
    if (!m_sales) return;
    if (filter.isRange() && filter.rangeStart && filter.rangeEnd)
      m_sales->filterSalesByDateRange(*filter.rangeStart, *filter.rangeEnd);
    else
      m_sales->filterSalesByDate(filter.mode, filter.reference);
  });
  if (m_currency) connect(m_currency, &CurrencyService::currencyChanged, this, &SalesHistoryViewState::salesChanged);
}

SalesHistoryViewState::~SalesHistoryViewState() = default;

// The load runs detached, so the screen appears with the list the controller already has and is
// refreshed through salesChanged.
void SalesHistoryViewState::componentComplete() {
  if (m_sales) detach(m_sales->loadSales(), lcUi(), QStringLiteral("The sales history's load"));
}

// An unknown tab, such as 2, leaves the current one. Both signals are needed: the empty message
// notifies on tabChanged, the cards on salesChanged.
void SalesHistoryViewState::setTab(int tab) {
  if (tab == m_tab || (tab != kSalesTab && tab != kReturnsTab)) return;
  m_tab = tab;
  emit tabChanged();
  emit salesChanged();
}

bool SalesHistoryViewState::loading() const {
  return m_sales && m_sales->isLoading();
}

QString SalesHistoryViewState::paymentFilter() const {
  return m_sales ? m_sales->paymentFilter() : QStringLiteral("all");
}

QString SalesHistoryViewState::search() const {
  return m_sales ? m_sales->salesSearch() : QString();
}

void SalesHistoryViewState::setSearch(const QString& text) {
  if (m_sales) m_sales->setSalesSearch(text);
}

void SalesHistoryViewState::choosePayment(const QString& key) {
  if (m_sales) m_sales->filterSalesByPaymentType(key);
}

QString SalesHistoryViewState::totalText() const {
  return amount(m_sales ? m_sales->statTotal() : 0);
}

// This is what remains unpaid over the controller's figures, not the total of credit sales; the
// chosen tab doesn't alter it.
QString SalesHistoryViewState::creditText() const {
  return amount(m_sales ? m_sales->statRemaining() : 0);
}

QString SalesHistoryViewState::cashText() const {
  return amount(m_sales ? m_sales->statPaid() : 0);
}

QString SalesHistoryViewState::emptyMessage() const {
  return m_tab == kSalesTab ? QStringLiteral("لا يوجد مبيعات مسجلة حتى الآن")
                            : QStringLiteral("لا توجد فواتير ملغاة أو مرتجعة حتى الآن");
}

// The controller has already applied search, period and payment; the tab only splits that result,
// keeping its order.
QVariantList SalesHistoryViewState::cards() const {
  QVariantList cards;
  if (!m_sales) return cards;
  for (const SaleModel& sale : m_sales->filteredSales()) {
    const bool inTab = m_tab == kSalesTab ? SalesHistory::isLiveSale(sale) : SalesHistory::isReturnedOrCancelled(sale);
    if (inTab) cards << card(sale);
  }
  return cards;
}

QVariantMap SalesHistoryViewState::card(const SaleModel& sale) const {
  const CardLook look = lookOf(sale);
  const QString number = QStringLiteral("فاتورة مبيعات #") + sale.displayInvoiceNumber();
  // The keys are the ones the screen reads, so renaming one breaks its binding. A returned sale
  // that isn't cancelled can still be deleted.
  return {
      {QStringLiteral("id"), sale.id.value_or(QString())},
      {QStringLiteral("title"), sale.isDeleted ? QStringLiteral("[ملغاة] ") + number : number},
      {QStringLiteral("date"), m_settings ? m_settings->formatDateTime(sale.date) : QString()},
      {QStringLiteral("amount"), amount(sale.total)},
      {QStringLiteral("discount"),
       sale.discount > 0 ? QStringLiteral("خصم: ") + SmartFormatter::format(sale.discount) : QString()},
      {QStringLiteral("customer"), customerName(sale)},
      {QStringLiteral("badge"), SalesHistory::paymentBadge(sale)},
      {QStringLiteral("items"), QString::number(sale.itemsCount) + QStringLiteral(" أصناف")},
      {QStringLiteral("accent"), look.accent},
      {QStringLiteral("icon"), look.icon},
      {QStringLiteral("cancelled"), sale.isDeleted},
      {QStringLiteral("deletable"), !sale.isDeleted},
  };
}

// Requires a controller, which cards() has checked. An id missing from the loaded customers gives
// the unknown label, corrected when customersChanged brings the list.
QString SalesHistoryViewState::customerName(const SaleModel& sale) const {
  if (!sale.customerId || sale.customerId->isEmpty()) return QStringLiteral("عميل عام");
  for (const PersonModel& customer : m_sales->customers())
    if (customer.id == *sale.customerId) return customer.name;
  return QStringLiteral("عميل غير معروف");
}

QString SalesHistoryViewState::amount(double value) const {
  const QString symbol = m_currency ? m_currency->currencySymbol() : QString();
  // Without a symbol the number stands alone, with no trailing space.
  return symbol.isEmpty() ? SmartFormatter::format(value) : SmartFormatter::format(value) + u' ' + symbol;
}
