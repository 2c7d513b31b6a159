/*
 * Turns the controller's numbers and flags into the texts, colours and icons that QML shows. No
 * result is cached: the constructor relays the services' change signals to this object's own, and
 * those make QML call the getters again. Taps go the other way, to the controller or the
 * navigator, and their effect on the cards comes back through the same signals. The services are
 * held as QPointers, so one that is destroyed reads as null and is treated like one never given.
 */
#include "presentation/dashboard/home/dashboard_view_state.h"

#include <array>

#include "core/utils/formatters.h"
#include "presentation/dashboard/home/dashboard_controller.h"
#include "presentation/frame/navigator.h"
#include "services/auth/auth_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/settings_service.h"

namespace {

// One length whatever the amount, so the mask does not give away its size.
const QString kMasked = QStringLiteral("****");

// The title is read as UTF-8, but permission, view and colour as Latin-1, so those three must stay
// plain ASCII.
struct ModuleTile {
  const char* title;
  const char* permission;  // owners and administrators hold every one
  const char* view;
  const char16_t* icon;  // Material icon code point
  const char* colour;
};

// Listed in display order. One permission may open several tiles: "sales" covers customers, sales
// and quotations. The size is written out, so a tenth tile does not compile until it is raised.
const std::array<ModuleTile, 9> kModules{{
    {"الخزينة", "vault", "VaultView", u"\ue850", "#6366F1"},
    {"الموردين", "purchases", "SuppliersView", u"\ue558", "#F97316"},
    {"العملاء", "sales", "CustomersView", u"\ue7fb", "#0EA5E9"},
    {"المصروفات", "expenses", "ExpensesView", u"\ue25c", "#EF4444"},
    {"المبيعات", "sales", "SalesHistoryView", u"\uef6e", "#10B981"},
    {"المشتريات", "purchases", "PurchasesView", u"\ue8cc", "#8B5CF6"},
    {"عروض الأسعار", "sales", "QuotationsView", u"\uf1b6", "#14B8A6"},
    {"المخزون", "inventory", "InventoryView", u"\ue179", "#F59E0B"},
    {"التقارير", "reports", "ReportsView", u"\ue85c", "#EC4899"},
}};

// Builds the map QML reads by key; a key given twice keeps its last value.
QVariantMap entry(std::initializer_list<std::pair<QString, QVariant>> fields) {
  QVariantMap map;
  for (const auto& [key, value] : fields) map.insert(key, value);
  return map;
}

}  // namespace

DashboardViewState::DashboardViewState(DashboardController* dashboard, AuthService* auth, SettingsService* settings,
                                       Navigator* navigator, QObject* parent)
    : QObject(parent), m_dashboard(dashboard), m_auth(auth), m_settings(settings), m_navigator(navigator) {
  if (m_auth) connect(m_auth, &AuthService::accessChanged, this, &DashboardViewState::accessChanged);
  // snapshot() and overview() apply the privacy mask when read, so a switch of the mode has to
  // announce the figures as changed.
  if (m_settings)
    connect(m_settings, &SettingsService::isPrivacyModeEnabledChanged, this, &DashboardViewState::figuresChanged);
  if (m_dashboard) {
    connect(m_dashboard, &DashboardController::busyChanged, this, &DashboardViewState::loadingChanged);
    connect(m_dashboard, &DashboardController::summaryPeriodChanged, this, &DashboardViewState::periodChanged);
    // The snapshot's labels name the period.
    connect(m_dashboard, &DashboardController::summaryPeriodChanged, this, &DashboardViewState::figuresChanged);
    // The list works because these signals share one signature; one with parameters would need its
    // own connect. The currency symbol belongs here as it is part of each amount's text.
    for (auto signal : {&DashboardController::figuresChanged, &DashboardController::summaryChanged,
                        &DashboardController::hidingChanged, &DashboardController::currencySymbolChanged})
      connect(m_dashboard, signal, this, &DashboardViewState::figuresChanged);
  }
}

bool DashboardViewState::showsStats() const {
  return m_dashboard && m_auth && m_auth->hasPermission(QStringLiteral("dashboard_stats"));
}

QVariantList DashboardViewState::modules() const {
  QVariantList tiles;
  if (!m_auth) return tiles;
  for (const ModuleTile& tile : kModules) {
    // A tile the account has no right to is left out, not shown disabled.
    if (!m_auth->hasPermission(QString::fromLatin1(tile.permission))) continue;
    tiles << entry({{"title", QString::fromUtf8(tile.title)},
                    {"icon", QString::fromUtf16(tile.icon)},
                    {"colour", QString::fromLatin1(tile.colour)},
                    {"view", QString::fromLatin1(tile.view)}});
  }
  return tiles;
}

bool DashboardViewState::loading() const {
  return m_dashboard && m_dashboard->isLoading();
}

bool DashboardViewState::isMonth() const {
  return m_dashboard && m_dashboard->summaryPeriod() != DashboardPeriods::kToday;
}

// Without a controller isMonth() is false, so the day's title is given.
QString DashboardViewState::summaryTitle() const {
  return isMonth() ? QStringLiteral("صافي ملخص الشهر") : QStringLiteral("صافي ملخص اليوم");
}

QString DashboardViewState::periodWord() const {
  return isMonth() ? QStringLiteral("الشهر") : QStringLiteral("اليوم");
}

QVariantList DashboardViewState::periodChoices() const {
  const QString current = isMonth() ? DashboardPeriods::kMonth : DashboardPeriods::kToday;
  QVariantList choices;
  // `value` is what choosePeriod() expects back. `current` above is one of these two constants, so
  // exactly one entry is marked.
  for (const auto& [value, title, icon] :
       {std::tuple{DashboardPeriods::kToday, QStringLiteral("صافي ملخص اليوم"), QStringLiteral("\ue8df")},
        std::tuple{DashboardPeriods::kMonth, QStringLiteral("صافي ملخص الشهر"), QStringLiteral("\ue616")}})
    choices << entry({{"value", value}, {"title", title}, {"icon", icon}, {"current", value == current}});
  return choices;
}

// Needs a controller: snapshot() and overview() check for it before they call. A masked amount
// still shows the currency symbol after the asterisks.
QString DashboardViewState::amountText(double value, bool masked) const {
  const QString symbol = m_dashboard->currencySymbol();
  return masked ? kMasked + QLatin1Char(' ') + symbol : SmartFormatter::formatAmount(value, symbol);
}

// Privacy mode masks every amount of the dashboard, the snapshot's included.
QVariantList DashboardViewState::snapshot() const {
  if (!m_dashboard) return {};
  const bool privacy = m_settings && m_settings->isPrivacyModeEnabled();
  const bool masked = privacy || m_dashboard->hideSummaryValues();
  const QString word = QLatin1Char(' ') + periodWord();
  return {
      entry({{"label", QStringLiteral("مبيعات") + word},
             {"text", amountText(m_dashboard->summaryNetSales(), masked)},
             {"colour", QStringLiteral("#10B981")}}),
      entry({{"label", QStringLiteral("مصروفات") + word},
             {"text", amountText(m_dashboard->summaryExpenses(), masked)},
             {"colour", QStringLiteral("#EF4444")}}),
      entry({{"label", QStringLiteral("صافي ربح") + word},
             {"text", amountText(m_dashboard->summaryNetProfit(), masked)},
             {"colour", QStringLiteral("#059669")}}),
  };
}

QVariantList DashboardViewState::overview() const {
  if (!m_dashboard) return {};
  const bool privacy = m_settings && m_settings->isPrivacyModeEnabled();
  // The cards have a hide flag of their own, so the snapshot can be hidden while they show, and
  // the reverse.
  const bool masked = privacy || m_dashboard->hideOverviewValues();
  // The mask is settled once before the cards are built, so all four are masked or shown together.
  auto card = [&](const QString& label, double value, const char* colour, const QString& icon) {
    return entry({{"label", label},
                  {"text", amountText(value, masked)},
                  {"colour", QString::fromLatin1(colour)},
                  {"icon", icon}});
  };
  return {
      card(QStringLiteral("إجمالي المبيعات"), m_dashboard->totalSales(), "#3B82F6", QStringLiteral("\ue8e5")),
      card(QStringLiteral("أرباح المبيعات"), m_dashboard->salesProfit(), "#10B981", QStringLiteral("\ue263")),
      card(QStringLiteral("أرباح متوقعة"), m_dashboard->expectedInventoryProfit(), "#F59E0B", QStringLiteral("\ue1a1")),
      card(QStringLiteral("مديونية الموردين"), m_dashboard->supplierDebt(), "#EF4444", QStringLiteral("\ue558")),
  };
}

int DashboardViewState::overviewColumns(double tabWidth) {
  // Four cards fill either one row of four or two rows of two. A width of exactly 800 counts as
  // wide.
  return tabWidth >= kWideWidth ? 4 : 2;
}

int DashboardViewState::moduleColumns(double gridWidth) {
  // Tested from the widest down: 900 gives 6 columns, 899 and 600 give 4, 599 gives 3.
  if (gridWidth >= kSixColumnsWidth) return 6;
  return gridWidth >= kFourColumnsWidth ? 4 : 3;
}

// Changes nothing here; the titles follow when the controller emits summaryPeriodChanged.
void DashboardViewState::choosePeriod(const QString& period) {
  if (m_dashboard) m_dashboard->chooseSummaryPeriod(period);
}

// In privacy mode the flag still flips, but the texts stay masked until the mode is off.
void DashboardViewState::toggleSnapshot() {
  if (m_dashboard) m_dashboard->setHideSummaryValues(!m_dashboard->hideSummaryValues());
}

void DashboardViewState::toggleOverview() {
  if (m_dashboard) m_dashboard->setHideOverviewValues(!m_dashboard->hideOverviewValues());
}

void DashboardViewState::openModule(const QString& view) {
  if (!m_navigator) return;
  // A name that is not in the table opens nothing. The loop does not stop at a match, so view
  // names must stay unique or one tap would push two screens.
  for (const ModuleTile& tile : kModules)
    if (QLatin1String(tile.view) == view) m_navigator->pushScreenOrPlaceholder(view, QString::fromUtf8(tile.title));
}
