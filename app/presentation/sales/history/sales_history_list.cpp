/*
 * Holds the sales as last read and derives from them the filtered list and its figures. A load or
 * a change of filter ends in filterSales(), which recomputes both and emits salesChanged, the
 * signal the history screen and an open details sheet follow.
 */
#include "presentation/sales/history/sales_history_list.h"

#include "core/clock.h"
#include "services/repository/local_repository.h"
#include "services/settings/settings_service.h"

SalesHistoryList::SalesHistoryList(LocalRepository& repository, SettingsService* settings, QObject* parent)
    : QObject(parent), m_repository(repository), m_settings(settings), m_salesSearch(this, [this] { filterSales(); }) {}

// Each load takes a ticket before it suspends, so an answer overtaken by a newer load can be
// dropped. The deleted-sales setting is read afresh here, so a change to it shows with the next
// load.
QCoro::Task<> SalesHistoryList::loadSales() {
  QPointer<SalesHistoryList> self(this);
  const int ticket = m_loads.begin();
  const bool includeDeleted = m_settings && m_settings->showDeletedTransactions();
  QList<SaleModel> sales = co_await m_repository.getSales(std::nullopt, std::nullopt, includeDeleted);
  // The guard comes first because m_loads is a member and must not be touched once the object is
  // gone.
  if (!self || !m_loads.accept(ticket)) co_return;
  m_sales = std::move(sales);
  filterSales();
}

// The period is kept, so sales loaded afterwards are still filtered by it.
void SalesHistoryList::clear() {
  m_sales.clear();
  m_filteredSales.clear();
  m_salesSearch.clear();
  m_paymentFilter = QStringLiteral("all");
  emit salesSearchChanged();
  emit salesChanged();
}

// Does not filter by itself: that runs through the callback handed to m_salesSearch in the
// constructor.
void SalesHistoryList::setSalesSearch(const QString& text) {
  if (m_salesSearch.change(text)) emit salesSearchChanged();
}

void SalesHistoryList::filterSalesByDate(const QString& mode, std::optional<QDate> date) {
  m_period = PeriodFilter::of(mode, date);
  filterSales();
}

void SalesHistoryList::filterSalesByDateRange(QDate first, QDate last) {
  m_period = PeriodFilter::between(first, last);
  filterSales();
}

void SalesHistoryList::clearSaleDateFilter() {
  m_period = PeriodFilter::everything();
  filterSales();
}

void SalesHistoryList::filterSalesByPaymentType(const QString& type) {
  m_paymentFilter = type;
  filterSales();
}

// Starts from the full m_sales each time, so loosening a filter brings sales back without a new
// read. The figures are taken from the new filtered list, and both are set before the signal goes
// out.
void SalesHistoryList::filterSales() {
  m_filteredSales = SalesList::filter(m_sales, m_salesSearch.text(), m_period, m_paymentFilter, Clock::now().date());
  m_figures = SalesList::Figures::of(m_filteredSales);
  emit salesChanged();
}
