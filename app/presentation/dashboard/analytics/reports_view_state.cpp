/*
 * Turns the analytics controller's figures into the display texts, colours, rows and grid sizes
 * that the reports screen binds to. The constructor forwards the controller's signals as
 * reportChanged, on which QML reads the getters again, and the list getters return an empty list
 * when there is no controller. The column and ratio getters depend on the width alone and follow
 * layoutChanged instead. The toggles write the show-all switches on the controller rather than a
 * flag here, and the row getters and button texts read the same switches back, so both sides must
 * use the same property names.
 */
#include "presentation/dashboard/analytics/reports_view_state.h"

#include <QVariantMap>
#include <algorithm>

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/dashboard/analytics/analytics_controller.h"
#include "presentation/dashboard/analytics/report_period_bar.h"
#include "presentation/frame/layout_rules.h"
#include "presentation/frame/navigator.h"
#include "services/repository/local_repository.h"

namespace {

const QString kRed = QStringLiteral("#EF4444");
const QString kAmber = QStringLiteral("#F59E0B");
const QString kBlue = QStringLiteral("#3B82F6");

// The categories' colours in the rows and the ring, by their place.
const QStringList kPalette{"#6366F1", "#10B981", "#F59E0B", "#EF4444", "#3B82F6", "#8B5CF6", "#EC4899", "#14B8A6"};

// Wraps round after the last colour, so place 8 gets the colour of place 0 again. The place must
// not be negative, because the remainder would then be negative too and at() needs a valid index.
QString paletteColour(qsizetype place) {
  return kPalette.at(place % kPalette.size());
}

QVariantMap tile(const QString& title, const QString& value, const QString& icon, const QString& colour) {
  return {{"title", title}, {"value", value}, {"icon", icon}, {"colour", colour}};
}

// Takes a fraction, not a percentage: a share of 0.256 becomes 25.6 before the sign is added.
QString percent(double share) {
  return SmartFormatter::formatFixed(share * 100, 1) + u'%';
}

// One stock alert group: its products in the order of their source list.
struct AlertGroup {
  QString key;
  // The short label for the badge row; the title below is the longer heading of the card.
  QString badge;
  QString title;
  QString icon;
  QString colour;
  // Chooses what a card row shows as its detail: the expiry date when true, the quantity left in
  // stock when false. A group that sets it may hold only products with an expiry date, since
  // alertCards dereferences the date unchecked.
  bool expiry;
  QList<ProductModel> products;
};

// Out of stock and low from the low-stock list, expired and expiring from the near-expiry one, as `now` splits them.
QList<AlertGroup> alertGroups(const AnalyticsFigures& figures, const DateTime& now) {
  AlertGroup expired{"expired", "منتهية", "أصناف منتهية الصلاحية", "\ue002", kRed, true, {}};
  AlertGroup expiring{"expiring", "قاربت الانتهاء", "أصناف قاربت صلاحيتها على الانتهاء", "\ue425", kAmber, true, {}};
  AlertGroup empty{"out", "نفذت", "أصناف منتهية (نفذت حالياً)", "\ue14b", kRed, false, {}};
  AlertGroup low{"low", "قاربت النفاد", "أصناف وصلت للحد الأدنى", "\ue000", kBlue, false, {}};
  // A stock of zero or below counts as out, anything above zero as low. The controller's list has
  // already decided which products are low enough to appear, so no threshold is tested here.
  for (const ProductModel& product : figures.lowStockProducts) (product.stock > 0 ? low : empty).products << product;
  for (const ProductModel& product : figures.nearExpiryProducts) {
    // Skipping products without a date keeps the promise that alertCards relies on when it reads
    // the date of every row in the expiry groups.
    if (!product.expiryDate) continue;
    if (*product.expiryDate < now) expired.products << product;
    if (*product.expiryDate > now) expiring.products << product;
  }
  QList<AlertGroup> groups;
  // The braces copy the four groups, so this has to come after both loops have filled them. Their
  // order here is the order of the badges and cards on the screen.
  for (const AlertGroup& group : {expired, expiring, empty, low})
    if (!group.products.isEmpty()) groups << group;
  return groups;
}

// The controller's show-all switches, by their property names.
bool switchOn(const AnalyticsController* controller, const char* name) {
  // The property is looked up by name at run time. A misspelt name compiles, yields an invalid
  // variant and so reads as off, which is why the strings here, in flip's callers and in the
  // controller's property declarations must agree. A null controller also reads as off.
  return controller && controller->property(name).toBool();
}

// Reads the switch and writes back its opposite. Writing to a name the controller does not declare
// would only create a dynamic property on it, and no switch would change.
void flip(AnalyticsController* controller, const char* name) {
  if (controller) controller->setProperty(name, !controller->property(name).toBool());
}

// The text names what the next tap will do, not the present state: while everything is shown it
// offers to show less.
QString toggleText(bool showingAll) {
  return showingAll ? QStringLiteral("عرض أقل") : QStringLiteral("عرض الكل");
}

}  // namespace

// The period bar is built from m_lease and m_navigator, and members are initialised in the order
// of their declaration, so both must stay declared before m_periodBar in the class. The bar has
// this object as its parent and is deleted with it, so no member needs to own it.
ReportsViewState::ReportsViewState(ReportScreenServices services, QObject* parent)
    : QObject(parent),
      m_lease(true),
      m_navigator(services.navigator),
      m_amounts(services.settings, services.currency),
      m_periodBar(new ReportPeriodBar(m_lease.get(), m_navigator, services.repository, ReportPeriodBar::RangeEnd::Today,
                                      this)) {
  if (AnalyticsController* analytics = controller()) {
    connect(analytics, &AnalyticsController::busyChanged, this, &ReportsViewState::reportChanged);
    // The braced list needs one common pointer type, so only signals of the same class with the
    // same signature can join it.
    for (auto change : {&AnalyticsController::figuresChanged, &AnalyticsController::switchesChanged,
                        &AnalyticsController::currencySymbolChanged, &AnalyticsController::supplierViewChanged})
      connect(analytics, change, this, &ReportsViewState::reportChanged);
    // Export progress has a signal of its own, so starting or ending an export does not by itself
    // make QML rebuild the tiles, rows and cards.
    connect(analytics, &AnalyticsController::isExportingChanged, this, &ReportsViewState::isExportingChanged);
    // The controller has no view of its own to report in, so its messages are shown as error
    // snackbars. The navigator is tested when the message arrives, as it may have been destroyed
    // since construction.
    connect(analytics, &AnalyticsController::messageShown, this, [this](const QString& title, const QString& message) {
      if (m_navigator)
        m_navigator->showSnackbar({.title = title, .message = message, .tone = SnackbarRequest::Tone::Error});
    });
  }
  // The amount texts are worked out when read, so a change of the privacy mode reaches the screen
  // only if the bindings are told to read them again.
  if (SettingsService* settings = services.settings)
    connect(settings, &SettingsService::isPrivacyModeEnabledChanged, this, &ReportsViewState::reportChanged);
}

ReportsViewState::~ReportsViewState() = default;

void ReportsViewState::setScreenWidth(double width) {
  // The comparison is relative, and against the initial 0 it holds only for 0 itself, so the first
  // real width gets through. Later repeats of the same width stop here and do not lay the screen
  // out again.
  if (qFuzzyCompare(width, m_screenWidth)) return;
  m_screenWidth = width;
  emit layoutChanged();
}

int ReportsViewState::salesColumns() const {
  return LayoutRules::reportTileCount(m_screenWidth);
}

double ReportsViewState::salesRatio() const {
  return LayoutRules::reportTileRatio(m_screenWidth);
}

// Shares its 650 limit with purchaseRatio: a width of 700 gives four columns at ratio 1.9, a width
// of 600 two columns at 1.5. Move the limit in both or the tiles get the shape meant for the other
// grid.
int ReportsViewState::purchaseColumns() const {
  return m_screenWidth >= 650 ? 4 : 2;
}

double ReportsViewState::purchaseRatio() const {
  if (m_screenWidth >= 1050) return 2.3;
  return m_screenWidth >= 650 ? 1.9 : 1.5;
}

// Two cards fit from a width of 782: 782 less 32 is exactly 750, while 781 leaves 749 and gives
// one column. Beyond 1100 the content stops growing, at 1068 inside the margins, so the answer
// stays two.
int ReportsViewState::alertColumns() const {
  // The section spans the content less its 16-pixel margins.
  return std::min(m_screenWidth, kMaxContentWidth) - 32 >= kTwoAlertCardsWidth ? 2 : 1;
}

bool ReportsViewState::showSkeleton() const {
  return controller() && controller()->isLoading();
}

// Amounts go through m_amounts, while the sales count is a plain number and uses the formatter
// directly. A net profit of exactly zero keeps the green colour; only a loss turns red.
QVariantList ReportsViewState::salesTiles() const {
  const AnalyticsController* c = controller();
  if (!c) return {};
  return {tile("مبيعات نقدية", m_amounts.plain(c->cashSales()), "\ue227", "#10B981"),
          tile("مبيعات آجلة", m_amounts.plain(c->creditSales()), "\ue8b5", "#F59E0B"),
          tile("عدد المبيعات", SmartFormatter::format(c->salesCount()), "\ue8cc", "#6366F1"),
          tile("الأرباح المتوقعة", m_amounts.plain(c->inventoryExpectedProfit()), "\ue6e1", "#8B5CF6"),
          tile("إجمالي المبيعات", m_amounts.plain(c->totalSales()), "\ue8d1", "#3B82F6"),
          tile("صافي الربح", m_amounts.plain(c->netProfitAmount()), "\ue263",
               c->netProfitAmount() < 0 ? "#EF4444" : "#10B981")};
}

QVariantList ReportsViewState::purchaseTiles() const {
  const AnalyticsController* c = controller();
  if (!c) return {};
  return {tile("مشتريات نقدية", m_amounts.plain(c->cashPurchases()), "\ue227", "#10B981"),
          tile("مشتريات آجلة", m_amounts.plain(c->creditPurchases()), "\ue8b5", "#F59E0B"),
          tile("إجمالي المشتريات", m_amounts.plain(c->totalPurchases()), "\ue8cc", "#3B82F6"),
          tile("عدد المشتريات", SmartFormatter::format(c->purchasesCount()), "\ue558", "#6366F1")};
}

QString ReportsViewState::supplierProfitText() const {
  if (!controller()) return {};
  return m_amounts.signedMoney(controller()->totalSupplierReportProfit());
}

// Without a controller this shows a total of 0, unlike supplierProfitText, which is then empty.
QString ReportsViewState::expensesTotalText() const {
  return QStringLiteral("الإجمالي: ") + m_amounts.plain(controller() ? controller()->totalExpenses() : 0);
}

QVariantList ReportsViewState::expenseRows() const {
  const AnalyticsController* c = controller();
  if (!c) return {};
  const double total = c->totalExpenses();
  QVariantList rows;
  for (const NamedAmount& entry : c->figures().expensesByCategory) {
    // Folding cuts only the rows. The share is taken against the controller's total for all
    // categories, so a row's percentage stays the same when the rest are shown.
    if (!switchOn(c, "showAllExpenseCategories") && rows.size() == kFoldedRows) break;
    // Guards the division when nothing was spent. An entry of 250 in a total of 1000 gives a share
    // of 0.25, used as it is for "share" and as a percentage in the text.
    const double share = total > 0 ? entry.value / total : 0;
    rows << QVariantMap{{"name", entry.name},
                        {"text", m_amounts.plain(entry.value) + QStringLiteral(" (") + percent(share) + u')'},
                        {"share", share},
                        {"colour", paletteColour(rows.size())}};
  }
  return rows;
}

// Looks at the full list and not at the rows shown, so the toggle stays available after everything
// has been unfolded.
bool ReportsViewState::expensesFoldable() const {
  return controller() && controller()->figures().expensesByCategory.size() > kFoldedRows;
}

QString ReportsViewState::expensesToggleText() const {
  return toggleText(switchOn(controller(), "showAllExpenseCategories"));
}

QVariantList ReportsViewState::stockRows() const {
  const AnalyticsController* c = controller();
  if (!c) return {};
  double total = 0;
  // The total is summed over every category before the folding loop below; summing inside that
  // loop would make the shares depend on how many rows are shown.
  for (const NamedAmount& entry : c->figures().stockByCategory) total += entry.value;
  QVariantList rows;
  for (const NamedAmount& entry : c->figures().stockByCategory) {
    if (!switchOn(c, "showAllStockCategories") && rows.size() == kFoldedRows) break;
    const double share = total > 0 ? entry.value / total : 0;
    rows << QVariantMap{
        {"name", entry.name}, {"text", percent(share)}, {"share", share}, {"colour", paletteColour(rows.size())}};
  }
  return rows;
}

bool ReportsViewState::stockFoldable() const {
  return controller() && controller()->figures().stockByCategory.size() > kFoldedRows;
}

QString ReportsViewState::stockToggleText() const {
  return toggleText(switchOn(controller(), "showAllStockCategories"));
}

// Each ranking entry is a map with "name" and "value". A ranking shorter than five is returned
// whole, and a missing value reads as 0. The flag sends the value through m_amounts as money or
// formats it as a bare count.
QVariantList ReportsViewState::topOf(const QVariantList& ranking, bool amounts) const {
  QVariantList rows;
  for (const QVariant& entry : ranking.mid(0, kListRows)) {
    const QVariantMap row = entry.toMap();
    const double value = row.value("value").toDouble();
    rows << QVariantMap{{"name", row.value("name")},
                        {"value", amounts ? m_amounts.plain(value) : SmartFormatter::format(value)}};
  }
  return rows;
}

QVariantList ReportsViewState::topSelling() const {
  return controller() ? topOf(controller()->topSellingProducts(), false) : QVariantList();
}

QVariantList ReportsViewState::topProfitable() const {
  return controller() ? topOf(controller()->topProfitableProducts(), true) : QVariantList();
}

QVariantList ReportsViewState::alertBadges() const {
  if (!controller()) return {};
  QVariantList badges;
  // The time is taken at each read, so a product passes from expiring to expired the next time the
  // property is read, without any new figures from the controller.
  for (const AlertGroup& group : alertGroups(controller()->figures(), DateTime::fromQDateTime(Clock::now())))
    badges << QVariantMap{{"label", group.badge}, {"count", int(group.products.size())}, {"colour", group.colour}};
  return badges;
}

QVariantList ReportsViewState::alertCards() const {
  if (!controller()) return {};
  const bool all = switchOn(controller(), "showAllAlertItems");
  QVariantList cards;
  for (const AlertGroup& group : alertGroups(controller()->figures(), DateTime::fromQDateTime(Clock::now()))) {
    QVariantList rows;
    for (const ProductModel& product : group.products) {
      // The limit applies to each card separately, but one switch unfolds them all. The count text
      // and "foldable" use the whole group: with seven products folded, five rows appear under a
      // count of seven.
      if (!all && rows.size() == kFoldedAlertRows) break;
      const QString detail = group.expiry ? SmartFormatter::screenDate(*product.expiryDate)
                                          : SmartFormatter::formatQuantity(product.stock) + QStringLiteral(" قطعة");
      rows << QVariantMap{{"number", int(rows.size()) + 1}, {"name", product.name}, {"detail", detail}};
    }
    cards << QVariantMap{{"key", group.key},
                         {"title", group.title},
                         {"icon", group.icon},
                         {"colour", group.colour},
                         {"countText", QStringLiteral("إجمالي %1 صنف").arg(group.products.size())},
                         {"rows", rows},
                         {"foldable", group.products.size() > kFoldedAlertRows}};
  }
  return cards;
}

QString ReportsViewState::alertsToggleText() const {
  return toggleText(switchOn(controller(), "showAllAlertItems"));
}

void ReportsViewState::toggleExpenses() {
  flip(controller(), "showAllExpenseCategories");
}

void ReportsViewState::toggleStock() {
  flip(controller(), "showAllStockCategories");
}

void ReportsViewState::toggleAlerts() {
  flip(controller(), "showAllAlertItems");
}

void ReportsViewState::openJournal() {
  if (m_navigator) m_navigator->pushScreen(QStringLiteral("DailySummaryReportView"));
}

void ReportsViewState::openSupplierReport() {
  if (m_navigator) m_navigator->pushScreen(QStringLiteral("SupplierProductsSalesReportView"));
}

bool ReportsViewState::isExporting() const {
  const AnalyticsController* c = controller();
  return c && c->isExporting();
}

// The export is a coroutine handed to detach, so this call does not wait for the document; the
// screen follows its progress through isExporting.
void ReportsViewState::exportReport() {
  if (AnalyticsController* c = controller())
    detach(c->exportAnalyticsReport(), lcUi(), QStringLiteral("ReportsViewState exportAnalyticsReport"));
}
