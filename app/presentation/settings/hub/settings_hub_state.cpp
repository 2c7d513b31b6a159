/*
 * Supplies the settings tab with account, currency, update and support data, and carries its taps
 * to the navigator, the services and the browser. The getters keep no copies: they ask the service
 * at each read, so a forwarded change signal is enough to bring a binding up to date. The
 * constructor groups the services' signals into one each for account, currency and update. A
 * service or navigator may be null; its getters then give empty or false values, or a fallback
 * text, and its actions do nothing.
 */
#include "presentation/settings/hub/settings_hub_state.h"

#include <QUrl>

#include "core/detach.h"
#include "core/logging.h"
#include "platform/desktop_url_launcher.h"
#include "platform/package_information.h"
#include "services/auth/auth_service.h"
#include "services/settings/currency_service.h"
#include "services/settings/support_links.h"
#include "services/updates/app_update_service.h"
#include "services/updates/release_version.h"

SettingsHubState::SettingsHubState(AuthService* auth, CurrencyService* currency, AppUpdateService* updates,
                                   std::shared_ptr<UrlLauncher> launcher, Navigator* navigator, QObject* parent,
                                   SupportLinks* support)
    : ViewState(navigator, parent),
      m_auth(auth),
      m_currency(currency),
      m_updates(updates),
      m_launcher(std::move(launcher)),
      m_support(support) {
  // A null sender would make connect() print a warning, so only services that exist are wired.
  if (m_auth) {
    connect(m_auth, &AuthService::accessChanged, this, &SettingsHubState::accountChanged);
    connect(m_auth, &AuthService::profileChanged, this, &SettingsHubState::accountChanged);
  }
  if (m_currency) connect(m_currency, &CurrencyService::currencyChanged, this, &SettingsHubState::currencyChanged);
  // The badge depends on both the checking flag and the availability, and the subtitle on the
  // version, so all three signals lead to the one notifier they share.
  if (m_updates) {
    connect(m_updates, &AppUpdateService::versionChanged, this, &SettingsHubState::updateChanged);
    connect(m_updates, &AppUpdateService::isCheckingChanged, this, &SettingsHubState::updateChanged);
    connect(m_updates, &AppUpdateService::updateAvailableChanged, this, &SettingsHubState::updateChanged);
  }
}

SettingsHubState::~SettingsHubState() = default;

QString SettingsHubState::profileText(const char* key) const {
  if (!m_auth) return {};
  // A key the profile lacks converts to an empty string, so callers can't tell it from a field
  // holding only blanks.
  return m_auth->profile().value(QLatin1String(key)).toString().trimmed();
}

QString SettingsHubState::shopName() const {
  const QString name = profileText("shop_name");
  // The fallback is a prompt to complete the details, so this getter never returns an empty text.
  return name.isEmpty() ? QStringLiteral("اضغط لإكمال البيانات") : name;
}

QString SettingsHubState::shopPhone() const {
  return profileText("phone");
}

QString SettingsHubState::logoUrl() const {
  return profileText("logo_url");
}

QString SettingsHubState::accountIdentifier() const {
  return m_auth ? m_auth->displayAccountIdentifier() : QString();
}

bool SettingsHubState::showsBusinessSection() const {
  return m_auth && m_auth->hasPermission(QStringLiteral("settings"));
}

bool SettingsHubState::managesStore() const {
  return m_auth && (m_auth->isOwner() || m_auth->isAdmin());
}

QString SettingsHubState::currencyText() const {
  if (!m_currency) return {};
  // Symbol "$" with code "USD" gives "$ (USD)".
  return m_currency->currencySymbol() + QStringLiteral(" (") + m_currency->currencyCode() + QLatin1Char(')');
}

QVariantList SettingsHubState::currencies() const {
  return m_currency ? m_currency->currencyList() : QVariantList();
}

QString SettingsHubState::updateSubtitle() const {
  // Without the update service the label is put together here from the build's own version, with
  // the build number cut off, so the subtitle still names a version.
  const QString label = m_updates ? m_updates->versionLabel()
                                  : QStringLiteral("الإصدار v") + ReleaseVersion::withoutBuildNumber(buildVersion());
  return QStringLiteral("الإصدار الحالي: ") + label;
}

bool SettingsHubState::updateChecking() const {
  return m_updates && m_updates->isChecking();
}

bool SettingsHubState::showsUpdateBadge() const {
  return m_updates && !m_updates->isChecking() && m_updates->updateAvailable();
}

void SettingsHubState::open(const QString& view, const QString& title) {
  if (m_navigator) m_navigator->pushScreenOrPlaceholder(view, title);
}

void SettingsHubState::chooseCurrency(const QString& symbol, const QString& code) {
  if (m_currency) m_currency->updateCurrency(symbol, code);
}

void SettingsHubState::checkForUpdates() {
  // QML can't await the task, so it is handed to detach() with a log category and a label.
  if (m_updates) detach(m_updates->checkForUpdates(true), lcUpdates(), QStringLiteral("Checking for updates"));
}

QString SettingsHubState::supportChatUrl() const {
  return m_support ? m_support->chat().toString() : QString();
}

QString SettingsHubState::tutorialsUrl() const {
  return m_support ? m_support->tutorials().toString() : QString();
}

QString SettingsHubState::socialPageUrl() const {
  return m_support ? m_support->social().toString() : QString();
}

void SettingsHubState::openTutorials() {
  // An address that isn't configured ends here silently; the warning below is kept for an address
  // that exists but did not open.
  if (tutorialsUrl().isEmpty()) return;
  // A missing launcher and a launcher that reports failure take the same path: log, then tell the
  // user.
  if (m_launcher && m_launcher->open(QUrl(tutorialsUrl()))) return;
  qCWarning(lcUi).noquote() << "[SettingsView]"
                            << "The tutorial playlist could not be opened";
  SnackbarRequest request{QStringLiteral("تنبيه"), QStringLiteral("تعذر فتح رابط اليوتيوب، يرجى المحاولة لاحقاً"),
                          SnackbarRequest::Tone::Info};
  request.atBottom = true;
  request.colour = QColor(QStringLiteral("#1E293B"));
  show(request);
}
