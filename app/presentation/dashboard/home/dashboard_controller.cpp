/*
 * Loads the dashboard's figures and keeps them current. Table changes and shown tabs ask the gate
 * for a delayed reload, a direct fetch runs through the same gate at once, and a newly chosen
 * period recomputes only the summary, past the gate. Both loading paths share a round counter, so
 * the summary comes from the load started last. They are coroutines that may outlive the
 * controller, so members are touched after an await only once the guard has been checked.
 */
#include "presentation/dashboard/home/dashboard_controller.h"

#include <QElapsedTimer>

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "presentation/dashboard/home/reload_gate.h"
#include "presentation/frame/main_controller.h"
#include "presentation/frame/timing_marks.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "services/rules/vault_ledger.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

DashboardController::DashboardController(DashboardServices services, QObject* parent)
    : ScreenController(&services.repository.changes(), parent),
      m_repository(services.repository),
      m_sums(services.store),
      m_settings(services.settings),
      m_currency(services.currency),
      m_tabs(services.tabs),
      m_gate(new ReloadGate(
          kRefreshDelay, [this] { return fetch(m_showLoadingNext); }, lcUi(), this)) {
  if (m_settings)
    connect(m_settings, &SettingsService::summaryPeriodChanged, this, &DashboardController::summaryPeriodChanged);
  if (m_currency)
    connect(m_currency, &CurrencyService::currencyChanged, this, &DashboardController::currencySymbolChanged);
}

DashboardController::~DashboardController() = default;

void DashboardController::onInit() {
  detach(fetchStats(), lcUi(), QStringLiteral("DashboardController fetchStats"));
  reloadOn({CacheTable::kSales, CacheTable::kSaleItems, CacheTable::kProducts, CacheTable::kPersons,
            CacheTable::kExpenses, CacheTable::kPurchases, CacheTable::kVault},
           [this] { scheduleRefresh(); });
  if (m_tabs) connect(m_tabs, &MainController::tabShown, this, &DashboardController::scheduleRefresh);
}

// Drops the pending reload and the tab connection, so a tab shown after closing schedules nothing.
void DashboardController::onClose() {
  m_gate->cancel();
  if (m_tabs) disconnect(m_tabs, nullptr, this, nullptr);
}

void DashboardController::setHideSummaryValues(bool hide) {
  if (m_hideSummary == hide) return;
  m_hideSummary = hide;
  emit hidingChanged();
}

void DashboardController::setHideOverviewValues(bool hide) {
  if (m_hideOverview == hide) return;
  m_hideOverview = hide;
  emit hidingChanged();
}

// Falls back to today when there are no settings or the stored period is empty.
QString DashboardController::summaryPeriod() const {
  return m_settings && !m_settings->summaryPeriod().isEmpty() ? m_settings->summaryPeriod() : DashboardPeriods::kToday;
}

QString DashboardController::currencySymbol() const {
  return m_currency ? m_currency->currencySymbol() : QString();
}

int DashboardController::fetches() const {
  return m_gate->runs();
}

QCoro::Task<> DashboardController::fetchStats(bool showLoading) {
  // Set before the gate runs, because its callback reads the flag only when it calls fetch.
  m_showLoadingNext = showLoading;
  return m_gate->runNow();
}

// Refreshes in the background without the busy state; the flag is shared with fetchStats, and the
// value set last before the run counts.
void DashboardController::scheduleRefresh() {
  m_showLoadingNext = false;
  m_gate->schedule();
}

QCoro::Task<> DashboardController::fetch(bool showLoading) {
  const AliveGuard self = alive();
  // The repository and the store outlive this object, which may be gone after an await.
  LocalRepository& repository = m_repository;
  // A copy held by the coroutine itself, so the reads below do not go through a member of a
  // destroyed controller.
  FigureReads sums = m_sums;
  QElapsedTimer elapsed;
  elapsed.start();
  // Busy shows only until a first load has succeeded; later reloads keep the old figures in view.
  if (showLoading && !m_hasLoadedOnce) setBusy(Work::Reading, true);
  const quint64 round = ++m_summaryRound;
  // Fixed before the first await, so sales and expenses are measured over the same period even if
  // the setting changes meanwhile.
  const Period period = DashboardPeriods::summary(summaryPeriod(), Clock::now().date());
  try {
    const SaleProfit::Kept kept = co_await sums.getKept();
    const std::optional<Period> touching = period;
    const QList<SaleProfit::SaleSums> sales = co_await sums.getSaleSums(touching);
    const QList<PersonModel> suppliers = co_await repository.getPersons(VaultLedger::kSupplier);
    const QList<ProductModel> products = co_await repository.getProducts();
    const QList<ExpenseModel> expenses = co_await repository.getExpenses();
    if (!self) co_return;
    m_overview = DashboardOverview::of(kept, products, suppliers);
    emit figuresChanged();
    // The overview does not depend on the period and is published regardless. If this load took
    // round 4 and a period choice then started round 5, the summary is left to round 5.
    if (round == m_summaryRound) {
      m_summary = DashboardSummary::of(sales, expenses, period);
      emit summaryChanged();
    }
    if (!m_hasLoadedOnce) markNextFrame("dashboard figures");
    m_hasLoadedOnce = true;
    qCDebug(lcUi).noquote() << "[DashboardController] Dashboard stats fetched in" << elapsed.elapsed() << "ms";
  } catch (const std::exception& error) {
    // After a failed read the former figures stay, and m_hasLoadedOnce is not set, so a failed
    // first load can show busy again next time.
    if (self) qCWarning(lcUi).noquote() << "[DashboardController] Error fetching dashboard stats:" << error.what();
  }
  if (self) setBusy(Work::Reading, false);
}

QCoro::Task<> DashboardController::setSummaryPeriod(QString period) {
  // Stored first, since updateSummary reads the period back through summaryPeriod(); without
  // settings the choice is not kept and the summary covers today.
  if (m_settings) m_settings->setSummaryPeriod(period);
  return updateSummary();
}

void DashboardController::chooseSummaryPeriod(const QString& period) {
  detach(setSummaryPeriod(period), lcUi(), QStringLiteral("DashboardController setSummaryPeriod"));
}

QCoro::Task<> DashboardController::updateSummary() {
  const AliveGuard self = alive();
  // The repository and the store outlive this object, which may be gone after an await.
  LocalRepository& repository = m_repository;
  FigureReads sums = m_sums;
  // Taking a new round makes summaries still being read by earlier loads stale.
  const quint64 round = ++m_summaryRound;
  const Period period = DashboardPeriods::summary(summaryPeriod(), Clock::now().date());
  const std::optional<Period> touching = period;
  const QList<SaleProfit::SaleSums> sales = co_await sums.getSaleSums(touching);
  const QList<ExpenseModel> expenses = co_await repository.getExpenses();
  // Unlike fetch, nothing here is worth publishing once a newer round has begun.
  if (!self || round != m_summaryRound) co_return;
  m_summary = DashboardSummary::of(sales, expenses, period);
  emit summaryChanged();
}
