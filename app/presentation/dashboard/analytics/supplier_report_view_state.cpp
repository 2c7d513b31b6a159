/*
 * Presents sales and profit by supplier as summary cards and as expandable groups of products. The
 * search text and sort order live in the controller; this object keeps the set of open group keys
 * and the rows in m_groups. Every change ends in reportChanged, which showGroups answers by
 * rebuilding those rows, so code that alters m_open must emit it. componentComplete starts the
 * first load and opens all groups when it ends, after which toggle and toggleAll change what is
 * open.
 */
#include "presentation/dashboard/analytics/supplier_report_view_state.h"

#include <QVariantMap>
#include <cmath>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/dashboard/analytics/analytics_controller.h"
#include "presentation/dashboard/analytics/report_period_bar.h"
#include "presentation/frame/navigator.h"
#include "services/repository/local_repository.h"

namespace {

const QString kGreen = QStringLiteral("#10B981");
const QString kRed = QStringLiteral("#EF4444");
const QString kBlue = QStringLiteral("#3B82F6");
const QString kGrey = QStringLiteral("#94A3B8");

// The key identifies a group in m_open and in the rows given to QML. Sales without a supplier have
// no id, so they share one fixed key and can be opened and folded like the others.
QString keyOf(const SupplierSalesReportGroup& group) {
  return group.supplierId ? *group.supplierId : SupplierReportViewState::kGeneralKey;
}

}  // namespace

SupplierReportViewState::SupplierReportViewState(ReportScreenServices services, QObject* parent)
    : QObject(parent),
      m_lease(false),
      m_navigator(services.navigator),
      m_amounts(services.settings, services.currency),
      m_periodBar(new ReportPeriodBar(m_lease.get(), m_navigator, services.repository,
                                      ReportPeriodBar::RangeEnd::YearAhead, this)) {
  if (AnalyticsController* analytics = controller()) {
    // Groups are opened before the signal so that the rows are rebuilt with them open. The emit is
    // still needed, because openOnce does nothing once the first expansion has happened.
    connect(analytics, &AnalyticsController::supplierViewChanged, this, [this] {
      openOnce();
      emit reportChanged();
    });
    connect(analytics, &AnalyticsController::isLoadingSupplierReportChanged, this,
            &SupplierReportViewState::reportChanged);
    connect(analytics, &AnalyticsController::currencySymbolChanged, this, &SupplierReportViewState::reportChanged);
    connect(analytics, &AnalyticsController::messageShown, this, [this](const QString& title, const QString& message) {
      if (m_navigator)
        m_navigator->showSnackbar({.title = title, .message = message, .tone = SnackbarRequest::Tone::Error});
    });
    // The chips set the period and read all figures; the groups are read again for this screen.
    connect(m_periodBar, &ReportPeriodBar::periodChosen, this, [this] {
      if (controller())
        detach(controller()->loadSupplierSalesAndProfits(), lcUi(),
               QStringLiteral("SupplierReportViewState loadSupplierSalesAndProfits"));
    });
  }
  if (SettingsService* settings = services.settings)
    connect(settings, &SettingsService::isPrivacyModeEnabledChanged, this, &SupplierReportViewState::reportChanged);
  // Connected inside the constructor, ahead of any listener outside the class. Direct connections
  // run in the order they were made, so m_groups is already rebuilt when the QML bindings react to
  // the same signal.
  connect(this, &SupplierReportViewState::reportChanged, this, &SupplierReportViewState::showGroups);
  // No signal has been sent at this point, so the rows are filled once by hand from whatever the
  // controller already holds.
  showGroups();
}

SupplierReportViewState::~SupplierReportViewState() = default;

void SupplierReportViewState::componentComplete() {
  AnalyticsController* analytics = controller();
  if (!analytics) return;
  // The field starts empty, so the list it filters does too.
  analytics->setSupplierSearchQuery(QString());
  // Set before the load begins so that loading() is true from the first moment; otherwise the
  // screen could show its empty state before the controller reports that it is busy.
  m_opening = true;
  emit reportChanged();
  // The lambda captures nothing on purpose: its closure is gone when this function returns, while
  // the coroutine may still be suspended. Parameters are copied into the coroutine's frame and
  // stay valid there.
  auto open = [](QPointer<SupplierReportViewState> self, QPointer<AnalyticsController> analytics) -> QCoro::Task<> {
    QCoro::Task<> loading = analytics->loadSupplierSalesAndProfits();
    co_await std::move(loading);
    // The screen may have been closed during the wait, so the guarded pointer is tested before any
    // member is touched.
    if (!self) co_return;
    // Cleared before expandAll, whose signal makes the bindings read loading() again.
    self->m_opening = false;
    self->expandAll();
    // expandAll returns without a signal when there are no groups, and this emit is then what ends
    // the loading state and lets the empty message appear.
    emit self->reportChanged();
  };
  detach(open(this, analytics), lcUi(), QStringLiteral("SupplierReportViewState opening load"));
}

void SupplierReportViewState::setScreenWidth(double width) {
  if (qFuzzyCompare(width, m_screenWidth)) return;
  m_screenWidth = width;
  emit layoutChanged();
}

double SupplierReportViewState::summaryRatio() const {
  if (wide()) return 2.3;
  return m_screenWidth >= 360 ? 1.7 : 1.48;
}

// Joins the opening phase kept here with the controller's own flag, which also covers later
// reloads such as those after a period change.
bool SupplierReportViewState::loading() const {
  return m_opening || (controller() && controller()->isLoadingSupplierReport());
}

QVariantList SupplierReportViewState::summaryCards() const {
  const AnalyticsController* c = controller();
  if (!c) return {};
  const auto card = [](const QString& title, const QString& value, const QString& icon, const QString& colour) {
    return QVariantMap{{"title", title}, {"value", value}, {"icon", icon}, {"colour", colour}};
  };
  // Quantities can be fractional, but the card shows whole pieces: llround rounds halves away from
  // zero, so 12.5 reads as 13.
  return {card("إجمالي الأرباح", m_amounts.money(c->totalSupplierReportProfit()), "\ue8e5", kGreen),
          card("إجمالي المبيعات", m_amounts.money(c->totalSupplierReportSales()), "\ue8cc", kBlue),
          card("إجمالي القطع المباعة",
               QString::number(std::llround(c->totalSupplierReportQuantity())) + QStringLiteral(" قطعة"), "\ue1db",
               "#F59E0B"),
          card("المورد الأعلى ربحاً", c->topProfitableSupplierName(), "\ue838", "#8B5CF6")};
}

QString SupplierReportViewState::search() const {
  return controller() ? controller()->supplierSearchQuery() : QString();
}

void SupplierReportViewState::setSearch(const QString& text) {
  if (controller()) controller()->setSupplierSearchQuery(text);
}

// The fallback is the first entry of sortOptions, so without a controller sortIndex gives 0 and
// the selector still shows a valid choice.
QString SupplierReportViewState::sortOption() const {
  return controller() ? controller()->supplierSortOption() : SupplierSalesAnalysis::kProfitDesc;
}

void SupplierReportViewState::setSortOption(const QString& option) {
  if (controller()) controller()->setSupplierSortOption(option);
}

// The position in this list is the index that sortIndex and setSortIndex exchange with the
// selector, so reordering it changes what a given index means.
QVariantList SupplierReportViewState::sortOptions() {
  const auto option = [](const QString& key, const QString& label) {
    return QVariantMap{{"key", key}, {"label", label}};
  };
  return {option(SupplierSalesAnalysis::kProfitDesc, QStringLiteral("الأعلى ربحاً")),
          option(SupplierSalesAnalysis::kSalesDesc, QStringLiteral("الأعلى مبيعاً")),
          option(SupplierSalesAnalysis::kQuantityDesc, QStringLiteral("الأكثر كمية")),
          option(SupplierSalesAnalysis::kNameAsc, QStringLiteral("اسم المورد (أبجدي)"))};
}

// Finds the place of the current key, for example 3 for the sort by name. A key that is not in the
// list gives 0.
int SupplierReportViewState::sortIndex() const {
  const QVariantList options = sortOptions();
  for (qsizetype index = 0; index < options.size(); ++index)
    if (options.at(index).toMap().value("key") == sortOption()) return int(index);
  return 0;
}

void SupplierReportViewState::setSortIndex(int index) {
  const QVariantList options = sortOptions();
  // Indexes outside the list are ignored, including the -1 a selector reports when nothing is
  // selected.
  if (index >= 0 && index < options.size()) setSortOption(options.at(index).toMap().value("key").toString());
}

// Profit as a percentage of sales: 50 on sales of 200 gives 25. Without positive sales it is 0,
// which avoids dividing by zero.
double SupplierReportViewState::margin(double sales, double profit) {
  return sales > 0 ? profit / sales * 100 : 0;
}

// A margin of 20 or more is green, a smaller positive one blue, and zero or a loss grey. So 25 is
// green and 10 is blue.
QString SupplierReportViewState::marginColour(double margin) {
  if (margin >= 20) return kGreen;
  return margin > 0 ? kBlue : kGrey;
}

// Rebuilds all rows from the controller's filtered and sorted groups, formatting every amount on
// the way, which is how a new currency symbol or privacy mode reaches rows that already exist.
// Without a controller it returns early and leaves the current rows in place.
void SupplierReportViewState::showGroups() {
  QList<QVariantMap> shown;
  if (!controller()) return;
  for (const SupplierSalesReportGroup& group : controller()->filteredSupplierSalesGroups()) {
    QVariantList items;
    for (const SupplierProductSaleItem& item : group.items) {
      const QString category = item.category.value_or(QString());
      const QString unit = item.unit.value_or(QString());
      const double itemMargin = margin(item.sales, item.profit);
      // The general category is blanked so that it is not shown as if it said something about the
      // product, and the unit is added after a space only when there is one. A profit of zero is
      // green, although its margin is grey.
      items << QVariantMap{{"name", item.name},
                           {"category", category == u"عام" ? QString() : category},
                           {"quantity", SmartFormatter::formatEdit(item.quantity) +
                                            (unit.isEmpty() ? QString() : QStringLiteral(" ") + unit)},
                           {"cost", m_amounts.money(item.avgCost())},
                           {"price", m_amounts.money(item.avgSalePrice())},
                           {"sales", m_amounts.money(item.sales)},
                           {"profit", m_amounts.signedMoney(item.profit)},
                           {"profitColour", item.profit >= 0 ? kGreen : kRed},
                           {"margin", SmartFormatter::formatFixed(itemMargin, 1) + u'%'},
                           {"marginColour", marginColour(itemMargin)}};
    }
    const QString key = keyOf(group);
    // Whether a group is open is copied into its row here, so a change to m_open is invisible
    // until the rows are built again.
    shown << QVariantMap{{"key", key},
                         {"name", group.supplierName},
                         {"count", int(group.items.size())},
                         {"salesText", QStringLiteral("المبيعات: ") + m_amounts.money(group.totalSales())},
                         {"profitText", m_amounts.signedMoney(group.totalProfit())},
                         {"profitColour", group.totalProfit() >= 0 ? kGreen : kRed},
                         {"withoutSupplier", group.isWithoutSupplier()},
                         {"open", m_open.contains(key)},
                         {"items", items}};
  }
  m_groups.setRows(std::move(shown));
}

// Waits for loading to finish, so an empty list means there is really nothing to show, be it for
// the period or for the search text.
bool SupplierReportViewState::showEmpty() const {
  return controller() && !loading() && controller()->filteredSupplierSalesGroups().isEmpty();
}

QStringList SupplierReportViewState::shownKeys() const {
  QStringList keys;
  if (controller())
    for (const SupplierSalesReportGroup& group : controller()->filteredSupplierSalesGroups()) keys << keyOf(group);
  return keys;
}

bool SupplierReportViewState::allOpen() const {
  const QStringList keys = shownKeys();
  return !keys.isEmpty() && m_open.size() == keys.size();
}

// Names the action of the next tap, so it offers to fold while everything is open.
QString SupplierReportViewState::expandText() const {
  return allOpen() ? QStringLiteral("طي الكل") : QStringLiteral("توسيع الكل");
}

void SupplierReportViewState::expandAll() {
  const QStringList keys = shownKeys();
  // Leaves m_autoExpanded false when there is nothing to open, so that openOnce tries again when
  // the first groups arrive.
  if (keys.isEmpty()) return;
  m_autoExpanded = true;
  // Replaces the set instead of adding to it, which drops the keys of groups that are no longer
  // shown.
  m_open = QSet<QString>(keys.begin(), keys.end());
  emit reportChanged();
}

// Runs on every change of the supplier view but expands only until one expansion has succeeded, so
// a later search or sort does not reopen groups the user has folded.
void SupplierReportViewState::openOnce() {
  if (!m_autoExpanded) expandAll();
}

void SupplierReportViewState::toggle(const QString& key) {
  // remove tells whether the key was present, so one call both folds an open group and detects a
  // closed one, which is then inserted.
  if (!m_open.remove(key)) m_open.insert(key);
  emit reportChanged();
}

// With three groups shown and one open, the first call opens all three and the next folds them.
// The signal is sent in both cases, since the rows and the button text depend on the set.
void SupplierReportViewState::toggleAll() {
  const QStringList keys = shownKeys();
  if (m_open.size() == keys.size())
    m_open.clear();
  else
    m_open = QSet<QString>(keys.begin(), keys.end());
  emit reportChanged();
}

// Returns without waiting for the PDF; the coroutine is handed to detach with a label that names
// this call.
void SupplierReportViewState::exportReport() {
  if (controller())
    detach(controller()->exportSupplierSalesReportPdf(), lcUi(),
           QStringLiteral("SupplierReportViewState exportSupplierSalesReportPdf"));
}
