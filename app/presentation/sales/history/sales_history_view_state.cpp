/*
 * Drives the sales history screen: it shows the shared list's filtered sales as cards in two tabs,
 * passes search, period and payment choices on to that list, and opens the details, cancellation
 * and report. Choices flow to the list, whose salesChanged comes back here, updates the period
 * bar, starts the lookup of missing customer names and is emitted again as this object's own
 * signal. That signal rebuilds the cards, so code that changes what a card shows needs only to
 * emit it. Names found in the store are kept in m_storeNames and serve the cards, the details
 * sheet and the report.
 */
#include "presentation/sales/history/sales_history_view_state.h"

#include <QDateTime>

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/controller_messages.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/register_card.h"
#include "presentation/sales/history/sale_confirmation.h"
#include "presentation/sales/history/sale_details_state.h"
#include "presentation/sales/history/sales_history.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/widgets/periods/period_filter_bar_state.h"
#include "services/documents/pdf_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

SalesHistoryViewState::SalesHistoryViewState(SalesHistoryServices services, QObject* parent)
    : QObject(parent),
      m_sales(services.sales),
      m_settings(services.settings),
      m_currency(services.currency),
      m_navigator(services.navigator),
      m_repository(services.repository),
      m_pdf(services.pdf),
      m_periodBar(new PeriodFilterBarState(services.navigator, PeriodFilterBarState::Pickers::Dialogs, this)) {
  if (m_sales) {
    // The list belongs to the point of sale and keeps its filter between visits, so the bar starts
    // from that filter instead of a default.
    m_periodBar->setFilter(m_sales->history()->dateFilter());
    connect(m_sales->history(), &SalesHistoryList::salesChanged, this, [this] {
      // A choice made in the bar returns along this path: chosen sets the list's filter, the list
      // emits salesChanged, and the bar is given the filter now in force.
      m_periodBar->setFilter(m_sales->history()->dateFilter());
      // Names still missing do not hold up the cards; they appear first with the unknown text and
      // are rebuilt when lookUp() emits salesChanged.
      lookUpUnknownCustomers();
      emit salesChanged();
    });
    // Busy state, customers and currency are all relayed through salesChanged, since each can
    // alter what the screen shows.
    connect(m_sales, &SalesController::busyChanged, this, &SalesHistoryViewState::salesChanged);
    connect(m_sales->saleCustomers(), &SaleCustomers::customersChanged, this, &SalesHistoryViewState::salesChanged);
    connect(m_sales->history(), &SalesHistoryList::salesSearchChanged, this, &SalesHistoryViewState::searchChanged);
    lookUpUnknownCustomers();
  }
  connect(m_periodBar, &PeriodFilterBarState::chosen, this, [this](const PeriodFilter& filter) {
    if (!m_sales) return;
    // Both ends are tested before they are dereferenced; a range lacking one goes through the mode
    // and reference date instead.
    if (filter.isRange() && filter.rangeStart && filter.rangeEnd)
      m_sales->history()->filterSalesByDateRange(*filter.rangeStart, *filter.rangeEnd);
    else
      m_sales->history()->filterSalesByDate(filter.mode, filter.reference);
  });
  if (m_currency) connect(m_currency, &CurrencyService::currencyChanged, this, &SalesHistoryViewState::salesChanged);
  // Connected here in the constructor, this slot runs before handlers attached later, so they find
  // the cards already rebuilt.
  connect(this, &SalesHistoryViewState::salesChanged, this, &SalesHistoryViewState::showCards);
  // No signal has been emitted yet, so the first cards are built directly from whatever the list
  // already holds.
  showCards();
}

SalesHistoryViewState::~SalesHistoryViewState() = default;

// Until this load returns, the screen shows the sales left from the previous read.
void SalesHistoryViewState::componentComplete() {
  if (m_sales) detach(m_sales->history()->loadSales(), lcUi(), QStringLiteral("The sales history's load"));
}

// Both tabs draw on the same filtered list, so switching needs no new read: salesChanged rebuilds
// the cards for the new tab. Unknown tab numbers are ignored.
void SalesHistoryViewState::setTab(int tab) {
  if (tab == m_tab || (tab != kSalesTab && tab != kReturnsTab)) return;
  m_tab = tab;
  emit tabChanged();
  emit salesChanged();
}

bool SalesHistoryViewState::loading() const {
  return m_sales && m_sales->isLoading();
}

// Without a controller this answers "all", the same value the list starts with.
QString SalesHistoryViewState::paymentFilter() const {
  return m_sales ? m_sales->history()->paymentFilter() : QStringLiteral("all");
}

QString SalesHistoryViewState::search() const {
  return m_sales ? m_sales->history()->salesSearch() : QString();
}

// The text is stored in the list, not here, and its salesSearchChanged returns as searchChanged.
void SalesHistoryViewState::setSearch(const QString& text) {
  if (m_sales) m_sales->history()->setSalesSearch(text);
}

void SalesHistoryViewState::choosePayment(const QString& key) {
  if (m_sales) m_sales->history()->filterSalesByPaymentType(key);
}

// The three figures come from the list as a whole and do not change with the tab.
QString SalesHistoryViewState::totalText() const {
  return amount(m_sales ? m_sales->history()->statTotal() : 0);
}

QString SalesHistoryViewState::creditText() const {
  return amount(m_sales ? m_sales->history()->statRemaining() : 0);
}

QString SalesHistoryViewState::cashText() const {
  return amount(m_sales ? m_sales->history()->statPaid() : 0);
}

QString SalesHistoryViewState::emptyMessage() const {
  return m_tab == kSalesTab ? QStringLiteral("لا يوجد مبيعات مسجلة حتى الآن")
                            : QStringLiteral("لا توجد فواتير ملغاة أو مرتجعة حتى الآن");
}

// Without a controller the empty list still goes to m_cards, which clears what was there.
void SalesHistoryViewState::showCards() {
  QList<InvoiceCard> cards;
  if (m_sales)
    for (const SaleModel& sale : m_sales->history()->filteredSales()) {
      // Quotations match neither test and so appear in neither tab.
      const bool inTab =
          m_tab == kSalesTab ? SalesHistory::isLiveSale(sale) : SalesHistory::isReturnedOrCancelled(sale);
      if (inTab) cards << card(sale);
    }
  m_cards.setCards(std::move(cards));
}

// The cancel button follows the same rule askCancel() checks, so it is offered for live sales and
// not for returned or cancelled ones.
InvoiceCard SalesHistoryViewState::card(const SaleModel& sale) const {
  return RegisterCard::of(sale, {.date = m_settings ? m_settings->formatDateTime(sale.date) : QString(),
                                 .amount = amount(sale.total),
                                 .person = customerName(sale),
                                 .badge = SalesHistory::paymentBadge(sale),
                                 .deletable = SalesHistory::actionsFor(sale).cancel});
}

// Needs m_sales to be set, which callers must ensure. The controller's customers are asked first,
// so a name from there wins over one found earlier in the store.
std::optional<QString> SalesHistoryViewState::knownName(const QString& customerId) const {
  if (const PersonModel* customer = m_sales->saleCustomers()->customerById(customerId)) return customer->name;
  const auto stored = m_storeNames.constFind(customerId);
  if (stored != m_storeNames.constEnd()) return *stored;
  return std::nullopt;
}

// Separates a sale made without a customer from one whose customer has no known name yet; the
// second text may be replaced once a lookup returns.
QString SalesHistoryViewState::customerName(const SaleModel& sale) const {
  if (!sale.customerId || sale.customerId->isEmpty()) return QStringLiteral("عميل عام");
  return knownName(*sale.customerId).value_or(QStringLiteral("عميل غير معروف"));
}

// Collects the ids that neither source can name. Three sales of one unknown customer yield a
// single id, because m_askedIds filters out the repeats.
void SalesHistoryViewState::lookUpUnknownCustomers() {
  if (!m_repository) return;
  QStringList ids;
  for (const SaleModel& sale : m_sales->history()->filteredSales()) {
    if (!sale.customerId || sale.customerId->isEmpty() || m_askedIds.contains(*sale.customerId)) continue;
    if (knownName(*sale.customerId)) continue;
    // Marked before the read starts, so another salesChanged in the meantime does not ask again.
    // An id the store does not know stays marked and is not looked up a second time.
    m_askedIds.insert(*sale.customerId);
    ids << *sale.customerId;
  }
  if (!ids.isEmpty()) detach(lookUp(ids), lcUi(), QStringLiteral("SalesHistory customer names"));
}

// Takes the ids by value because the coroutine can outlive the caller's list.
QCoro::Task<> SalesHistoryViewState::lookUp(QStringList ids) {
  const AliveGuard self(this);
  LocalRepository* repository = m_repository;
  QHash<QString, QString> found;
  for (const QString& id : ids) {
    const std::optional<PersonModel> person = co_await repository->getPerson(id);
    // Checked after each await, since the screen may close between two reads. Names gather in a
    // local hash until the loop is done.
    if (!self) co_return;
    if (person) found.insert(id, person->name);
  }
  // With nothing found the cards would come out the same, so no signal is sent; otherwise one
  // signal covers all names.
  if (found.isEmpty()) co_return;
  m_storeNames.insert(found);
  emit salesChanged();
}

// Returns a copy, which stays valid when a reload replaces the list. Only sales that pass the
// current filters can be found.
std::optional<SaleModel> SalesHistoryViewState::listedSale(const QString& id) const {
  if (!m_sales) return std::nullopt;
  for (const SaleModel& sale : m_sales->history()->filteredSales())
    if (sale.id == id) return sale;
  return std::nullopt;
}

// A sale without a customer id gets an empty name, which the sheet takes as no customer, whereas
// its card reads "عميل عام".
void SalesHistoryViewState::openSale(const QString& id) {
  const std::optional<SaleModel> sale = listedSale(id);
  if (!sale || !m_navigator) return;
  auto* details =
      new SaleDetailsState(*sale, sale->customerId ? customerName(*sale) : QString(), m_sales, m_currency, m_navigator);
  m_navigator->showBottomSheet(QStringLiteral("SaleDetailsSheet"),
                               {{QStringLiteral("details"), QVariant::fromValue(details)}});
}

// The sale is looked up and its permission tested again, as it may have changed since the card was
// drawn. Nothing is cancelled here; that is left to the confirmation.
void SalesHistoryViewState::askCancel(const QString& id) {
  const std::optional<SaleModel> sale = listedSale(id);
  if (!sale || !SalesHistory::actionsFor(*sale).cancel || !m_navigator) return;
  m_navigator->showDialog(
      QStringLiteral("SaleConfirmationDialog"),
      {{QStringLiteral("confirmation"), QVariant::fromValue(SaleConfirmation::cancel(*sale, m_sales))}});
}

void SalesHistoryViewState::startReport() {
  detach(printReport(), lcUi(), QStringLiteral("SalesHistory report"));
}

// Builds the report from the filtered sales, has the document made and opens the preview.
// m_printing turns away a second request while one is running.
QCoro::Task<> SalesHistoryViewState::printReport() {
  if (!m_sales || !m_pdf || m_printing) co_return;
  // The report is complete before the first suspension, so the lambdas holding this are not used
  // after it. They call knownName() rather than customerName() because the report supplies its own
  // text for an unknown customer.
  const SalesHistory::HistoryReport report = SalesHistory::report(
      m_sales->history()->filteredSales(), m_sales->history()->dateFilter(), Clock::now().date(),
      m_sales->history()->salesSearch(), m_sales->history()->paymentFilter(),
      [this](const QString& id) { return knownName(id); },
      [this](const DateTime& date) {
        return m_settings ? m_settings->formatDateTime(date) : SmartFormatter::screenDateTime(date);
      });
  // This also happens when the filtered list is not empty but holds just returned or cancelled
  // sales.
  if (report.count == 0) {
    if (m_navigator)
      m_navigator->showSnackbar(QStringLiteral("تنبيه"), QStringLiteral("لا توجد مبيعات لطباعتها في هذه الفترة"),
                                QStringLiteral("warning"));
    co_return;
  }
  // The totals are those of the report, which match its rows, and not the list's figures.
  HistoryReportInput input{.title = QStringLiteral("سجل المبيعات"),
                           .subtitle = report.periodLine,
                           .personLabel = QStringLiteral("العميل"),
                           .count = report.count,
                           .totalAmount = report.total,
                           .totalPaid = report.paid,
                           .totalRemaining = report.remaining};
  for (const QMap<QString, QString>& row : report.rows)
    input.rows << HistoryReportRow{.serial = row.value("serial"),
                                   .createdBy = row.value("createdBy"),
                                   .person = row.value("person"),
                                   .paid = row.value("paid"),
                                   .remaining = row.value("remaining"),
                                   .total = row.value("total"),
                                   .date = row.value("date")};
  const AliveGuard self(this);
  // Set after the early exits, so none of them can leave the flag on.
  setPrinting(true);
  try {
    // GCC 12: the document's task is named before it is awaited.
    QCoro::Task<QByteArray> document = m_pdf->generateHistoryReport(std::move(input));
    const QByteArray bytes = co_await std::move(document);
    // The screen may have closed while the document was made; then neither the navigator nor the
    // flag may be touched.
    if (!self) co_return;
    if (m_navigator)
      m_navigator->push(QStringLiteral("ReportPreviewView"),
                        {{QStringLiteral("pdfBytes"), bytes},
                         {QStringLiteral("title"),
                          QStringLiteral("Sales_History_") + QString::number(Clock::nowUtc().toMSecsSinceEpoch())}});
  } catch (const std::exception& error) {
    // Logging uses no member, so it needs no guard and a failure is recorded even after the screen
    // has closed.
    qCWarning(lcUi).noquote() << "[SalesHistory] The report failed:" << ControllerFailures::text(error);
    if (self && m_navigator)
      m_navigator->showSnackbar(QStringLiteral("خطأ"),
                                QStringLiteral("فشلت عملية الطباعة: ") + ControllerFailures::text(error),
                                QStringLiteral("error"));
  }
  // Reached after success and failure alike, so a failed report can be tried again.
  if (self) setPrinting(false);
}

void SalesHistoryViewState::setPrinting(bool printing) {
  if (printing == m_printing) return;
  m_printing = printing;
  emit printingChanged();
}

QString SalesHistoryViewState::amount(double value) const {
  return SmartFormatter::formatAmount(value, m_currency ? m_currency->currencySymbol() : QString());
}
