/*
 * Keeps the reports centre's figures for one chosen period, with a supplier analysis beside them,
 * and hands both to the report documents. Period changes and store changes end in load() by way of
 * the ReloadGate, at once through loadAllReports() or delayed through scheduleRefresh(). load()
 * reads its sources, publishes the figures in one step and then runs analyseSuppliers(), which
 * loadSupplierSalesAndProfits() also starts outside the gate. The coroutines take an AliveGuard
 * before their first await and touch members afterwards only while it holds.
 */
#include "presentation/dashboard/analytics/analytics_controller.h"

#include <QElapsedTimer>

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "presentation/dashboard/analytics/report_documents.h"
#include "presentation/dashboard/home/reload_gate.h"
#include "presentation/frame/controller_messages.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

// The gate is built before m_period, in the order the header declares them, and its callback reads
// m_period through load(), so nothing may run it until construction is over.
AnalyticsController::AnalyticsController(AnalyticsServices services, QObject* parent)
    : ScreenController(&services.repository.changes(), parent),
      m_repository(services.repository),
      m_sums(services.store),
      m_settings(services.settings),
      m_currency(services.currency),
      m_documents(services.documents),
      m_gate(new ReloadGate(
          kRefreshDelay, [this] { return load(); }, lcUi(), this)),
      m_period(AnalyticsPeriod::ofPreset(AnalyticsPeriod::kAll, Clock::now().date())) {
  if (m_currency)
    connect(m_currency, &CurrencyService::currencyChanged, this, &AnalyticsController::currencySymbolChanged);
}

AnalyticsController::~AnalyticsController() = default;

void AnalyticsController::onInit() {
  detach(loadAllReports(), lcUi(), QStringLiteral("AnalyticsController loadAllReports"));
  // The tables behind the reads of load() and the supplier analysis. A figure that comes to rest
  // on another table needs that table here too, or a change to it brings no refresh.
  reloadOn({CacheTable::kSales, CacheTable::kSaleItems, CacheTable::kPurchases, CacheTable::kPurchaseItems,
            CacheTable::kProducts, CacheTable::kPersons, CacheTable::kExpenses, CacheTable::kVault},
           [this] { scheduleRefresh(); });
}

void AnalyticsController::onClose() {
  m_gate->cancel();
}

QString AnalyticsController::currencySymbol() const {
  return m_currency ? m_currency->currencySymbol() : QString();
}

int AnalyticsController::loads() const {
  return m_gate->runs();
}

QCoro::Task<> AnalyticsController::loadAllReports() {
  return m_gate->runNow();
}

void AnalyticsController::scheduleRefresh() {
  m_gate->schedule();
}

// Not a coroutine: the new period is stored and announced before the task is returned, so the
// label changes ahead of the figures, which stay those of the old period until load() publishes.
// Choosing the same period again still reloads.
QCoro::Task<> AnalyticsController::usePeriod(AnalyticsPeriod period) {
  m_period = std::move(period);
  emit periodChanged();
  return loadAllReports();
}

QCoro::Task<> AnalyticsController::setPresetDateRange(QString preset) {
  return usePeriod(AnalyticsPeriod::ofPreset(preset, Clock::now().date()));
}

QCoro::Task<> AnalyticsController::pickMonth(int year, int month) {
  return usePeriod(AnalyticsPeriod::month(year, month));
}

QCoro::Task<> AnalyticsController::pickYear(int year) {
  return usePeriod(AnalyticsPeriod::year(year));
}

QCoro::Task<> AnalyticsController::pickRange(QDate first, QDate last) {
  return usePeriod(AnalyticsPeriod::range(first, last));
}

void AnalyticsController::choosePreset(const QString& preset) {
  detach(setPresetDateRange(preset), lcUi(), QStringLiteral("AnalyticsController setPresetDateRange"));
}

void AnalyticsController::chooseMonth(int year, int month) {
  detach(pickMonth(year, month), lcUi(), QStringLiteral("AnalyticsController pickMonth"));
}

void AnalyticsController::chooseYear(int year) {
  detach(pickYear(year), lcUi(), QStringLiteral("AnalyticsController pickYear"));
}

void AnalyticsController::chooseRange(QDate first, QDate last) {
  detach(pickRange(first, last), lcUi(), QStringLiteral("AnalyticsController pickRange"));
}

QCoro::Task<> AnalyticsController::load() {
  const AliveGuard self = alive();
  // The repository and the store outlive this object, which may be gone after an await.
  LocalRepository& repository = m_repository;
  FigureReads sums = m_sums;
  QElapsedTimer elapsed;
  elapsed.start();
  const QDateTime now = Clock::now();
  // Worked out again for today, so a preset tied to the clock moves on when the screen stays open
  // past midnight. This local copy serves the whole run: a period chosen during an await changes
  // m_period but cannot mix two periods in one set of figures.
  const AnalyticsPeriod period = m_period.at(now.date());
  if (!(period == m_period)) {
    m_period = period;
    emit periodChanged();
  }
  // Only loads up to the first success show as busy; later ones replace the figures quietly. After
  // a failed first load the flag is still false, so the next load shows as busy again.
  if (!m_hasLoadedOnce) setBusy(Work::Reading, true);
  try {
    const FigureReads::PeriodSales trade = co_await sums.getPeriodSales(period.period);
    const QList<SaleProfit::SaleSums>& sales = trade.sales;
    const QList<SaleProfit::SoldProduct>& sold = trade.sold;
    const QList<PurchaseModel> purchases = co_await repository.getPurchases();
    const QList<ProductModel> products = co_await repository.getProducts();
    const QList<PersonModel> persons = co_await repository.getPersons();
    const QList<ExpenseModel> expenses = co_await repository.getExpenses();
    const QList<VaultTransactionModel> rows = co_await repository.getTransactions();
    // One check after the six reads is enough, because between them only locals and the
    // longer-lived repository and store are used. A read that throws skips the block below, so the
    // earlier figures stand.
    if (!self) co_return;
    AnalyticsFigures figures;
    figures.countSales(sales, sold, period.period);
    figures.countPurchases(purchases, period.period);
    figures.countStock(products, m_settings ? m_settings->lowStockThreshold() : 0, now);
    figures.countSupplierDebts(persons);
    figures.countTopCustomers(sales, persons, period.period);
    figures.countMoney(expenses, rows, period.period);
    m_figures = std::move(figures);
    emit figuresChanged();
    m_hasLoadedOnce = true;
    // GCC 12: the sources and the task named first.
    SupplierSalesAnalysis::Sources sources{sold, products, persons, purchases, {}};
    QCoro::Task<> suppliers = analyseSuppliers(std::move(sources));
    co_await std::move(suppliers);
    if (!self) co_return;
    qCDebug(lcUi).noquote() << "[AnalyticsController] Reports loaded in" << elapsed.elapsed() << "ms";
  } catch (const std::exception& error) {
    if (self) qCWarning(lcUi).noquote() << "[AnalyticsController] Error loading reports:" << error.what();
  }
  if (self) setBusy(Work::Reading, false);
}

QCoro::Task<> AnalyticsController::exportAnalyticsReport() {
  if (!m_documents || m_isExporting) co_return;
  const AliveGuard self = alive();
  m_isExporting = true;
  emit isExportingChanged();
  try {
    std::optional<QString> label =
        m_period.preset == AnalyticsPeriod::kAll ? std::nullopt : std::optional<QString>(m_period.label());
    co_await m_documents->showAnalyticsReport(std::move(label), m_figures);
  } catch (const std::exception& error) {
    if (self) {
      qCWarning(lcUi).noquote() << "[AnalyticsController] Error generating analytics report:" << error.what();
      emit messageShown(QStringLiteral("خطأ"), ControllerFailures::kReportFailed);
    }
  }
  if (!self) co_return;
  // Reached after a failed document as well, so the next export can start.
  m_isExporting = false;
  emit isExportingChanged();
}

// The groups are filtered when they are read, so a new search needs only the signal and no reload.
// Unchanged text emits nothing, which keeps a two-way binding from going round.
void AnalyticsController::setSupplierSearchQuery(const QString& query) {
  if (m_supplierQuery == query) return;
  m_supplierQuery = query;
  emit supplierViewChanged();
}

void AnalyticsController::setSupplierSortOption(const QString& option) {
  if (m_supplierSort == option) return;
  m_supplierSort = option;
  emit supplierViewChanged();
}

QList<SupplierSalesReportGroup> AnalyticsController::filteredSupplierSalesGroups() const {
  return SupplierSalesAnalysis::filtered(m_supplierGroups, m_supplierQuery, m_supplierSort);
}

QVariantList AnalyticsController::filteredSupplierSalesGroupsForView() const {
  return SupplierSalesAnalysis::toVariantList(filteredSupplierSalesGroups());
}

// Sums the groups of the last stored analysis, not the filtered view: with quantities 5, 3 and 2
// and a search that leaves only the first, it still gives 10. No groups give 0.
double AnalyticsController::totalSupplierReportQuantity() const {
  double total = 0;
  for (const SupplierSalesReportGroup& group : m_supplierGroups) total += group.totalQuantity();
  return total;
}

double AnalyticsController::totalSupplierReportSales() const {
  double total = 0;
  for (const SupplierSalesReportGroup& group : m_supplierGroups) total += group.totalSales();
  return total;
}

double AnalyticsController::totalSupplierReportProfit() const {
  double total = 0;
  for (const SupplierSalesReportGroup& group : m_supplierGroups) total += group.totalProfit();
  return total;
}

QString AnalyticsController::topProfitableSupplierName() const {
  return SupplierSalesAnalysis::topProfitableSupplierName(m_supplierGroups);
}

void AnalyticsController::setSupplierGroups(QList<SupplierSalesReportGroup> groups) {
  m_supplierGroups = std::move(groups);
  emit supplierViewChanged();
}

// Runs outside the gate, so it may overlap the analysis inside load(); analyseSuppliers() settles
// which result stays. The period is worked out for this run alone, without storing it or emitting
// periodChanged.
QCoro::Task<> AnalyticsController::loadSupplierSalesAndProfits() {
  const AliveGuard self = alive();
  // The repository and the store outlive this object, which may be gone after an await.
  LocalRepository& repository = m_repository;
  FigureReads sums = m_sums;
  const Period period = m_period.at(Clock::now().date()).period;
  try {
    SupplierSalesAnalysis::Sources sources;
    sources.sold = co_await sums.getSoldProducts(period);
    sources.products = co_await repository.getProducts();
    sources.persons = co_await repository.getPersons();
    sources.purchases = co_await repository.getPurchases();
    if (!self) co_return;
    QCoro::Task<> analysis = analyseSuppliers(std::move(sources));
    co_await std::move(analysis);
  } catch (const std::exception& error) {
    if (self)
      qCWarning(lcUi).noquote() << "[AnalyticsController] Error loading supplier sales and profits:" << error.what();
  }
}

QCoro::Task<> AnalyticsController::analyseSuppliers(SupplierSalesAnalysis::Sources sources) {
  const AliveGuard self = alive();
  // The repository outlives this object, which may be gone after an await.
  LocalRepository& repository = m_repository;
  // The round tells whether a newer run has started, the count whether one is still going. Say run
  // 1 waits for purchase lines while run 2 starts and finishes: 2 equals m_supplierRound, so its
  // groups are stored; run 1 then resumes, finds that 1 is not 2 and drops its own. The count goes
  // 0, 1, 2, 1, 0, and the loading signal is emitted only on leaving 0 and on returning to it.
  const quint64 round = ++m_supplierRound;
  if (m_supplierRuns++ == 0) emit isLoadingSupplierReportChanged();
  try {
    std::optional<QList<SupplierSalesReportGroup>> groups = SupplierSalesAnalysis::build(sources);
    // An empty optional from the first pass sends the run to read the purchase lines and build
    // again. An empty list is different: it is a result and replaces the old groups.
    if (!groups) {
      sources.purchaseLines =
          co_await repository.getMultiPurchaseItems(SupplierSalesAnalysis::attributingPurchases(sources.purchases));
      if (self) groups = SupplierSalesAnalysis::build(sources);
    }
    if (self && round == m_supplierRound && groups) setSupplierGroups(std::move(*groups));
  } catch (const std::exception& error) {
    if (self)
      qCWarning(lcUi).noquote() << "[AnalyticsController] Error loading supplier sales and profits:" << error.what();
  }
  if (self && --m_supplierRuns == 0) emit isLoadingSupplierReportChanged();
}

QCoro::Task<> AnalyticsController::exportSupplierSalesReportPdf() {
  if (!m_documents) co_return;
  const AliveGuard self = alive();
  try {
    // Hands over the list as the search and sort shape it at this moment, whereas the total
    // getters ignore the search.
    co_await m_documents->showSupplierSalesProfitReport(m_period.label(), filteredSupplierSalesGroups());
  } catch (const std::exception& error) {
    if (!self) co_return;
    qCWarning(lcUi).noquote() << "[AnalyticsController] Error exporting supplier sales report PDF:" << error.what();
    emit messageShown(QStringLiteral("خطأ في التصدير"), QStringLiteral("تعذر إنشاء ملف التقرير: ") + error.what());
  }
}
