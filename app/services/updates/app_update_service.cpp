/*
 * Looks up the newest active release, compares it with the running version and asks the shell to
 * show a prompt. checkForUpdates() refreshes the version, awaits fetchLatestRelease() and hands a
 * found release to offer(), which updates the published state and decides whether promptRequested
 * goes out. offer() sets m_isPromptOpen and promptClosed() clears it, so the screen must report
 * the closing before another prompt can appear. postponeUpdate() has to come before that call,
 * while m_promptRelease is still set. openDownloadUrl() works apart from this and puts the address
 * it is given through refusalOf().
 */
#include "services/updates/app_update_service.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "platform/key_value_store.h"
#include "platform/package_information.h"
#include "platform/url_launcher.h"
#include "services/backend/backend_client.h"
#include "services/network/network_service.h"
#include "services/updates/quiet_period.h"
#include "services/updates/release_version.h"

namespace {

const QString kUpToDateTitle = QStringLiteral("أنت على أحدث إصدار");
const QString kUpToDate = QStringLiteral("تطبيقك محدث لآخر إصدار متوفر");
const QString kNoticeTitle = QStringLiteral("تنبيه");
const QString kErrorTitle = QStringLiteral("خطأ");
const QString kCannotOpen = QStringLiteral("تعذر فتح رابط التحديث: ");

// Without a minimum version the "min_supported_version" key is still there, holding an invalid
// QVariant.
QVariantMap toVariantMap(const AppReleaseModel& release) {
  return {{QStringLiteral("version"), release.version},
          {QStringLiteral("title"), release.title},
          {QStringLiteral("release_notes"), release.releaseNotes},
          {QStringLiteral("download_url"), release.downloadUrl},
          {QStringLiteral("is_mandatory"), release.isMandatory},
          {QStringLiteral("min_supported_version"),
           release.minSupportedVersion ? QVariant(*release.minSupportedVersion) : QVariant()},
          {QStringLiteral("is_active"), release.isActive}};
}

void logNote(const char* what, const std::exception& error) {
  qCInfo(lcUpdates).noquote() << "[AppUpdateService]" << what << error.what();
}

}  // namespace

AppUpdateService::AppUpdateService(BackendClient& client, KeyValueStore& store, const PackageInformation& package,
                                   UrlLauncher& launcher, NetworkService* network, QObject* parent)
    : QObject(parent),
      m_client(client),
      m_store(store),
      m_package(package),
      m_launcher(launcher),
      m_network(network),
      m_currentVersion(buildVersion()) {
  // Replaces the buildVersion() value if the package names another version; nothing can be
  // connected to versionChanged yet, so the signal goes unheard here.
  loadPackageInformation();
}

QString AppUpdateService::versionLabel() const {
  return QStringLiteral("الإصدار v") + ReleaseVersion::withoutBuildNumber(m_currentVersion);
}

QVariantMap AppUpdateService::latestReleaseMap() const {
  return m_latestRelease ? toVariantMap(*m_latestRelease) : QVariantMap();
}

void AppUpdateService::loadPackageInformation() {
  const QString version = m_package.version().trimmed();
  const QString build = m_package.buildNumber().trimmed();
  if (version.isEmpty()) return;
  // Version "1.0.11" and build "15" give "1.0.11+15"; without a build number the version stands
  // alone.
  const QString current = build.isEmpty() ? version : version + u'+' + build;
  if (current == m_currentVersion) return;
  m_currentVersion = current;
  emit versionChanged();
}

QCoro::Task<void> AppUpdateService::checkForUpdates(bool isManualCheck) {
  // Returns before m_lastCheck is set, so an offline attempt does not start the waiting time of
  // checkAgainWhenDue().
  if (m_network && !m_network->isConnected()) {
    if (isManualCheck) emit notice(kNoticeTitle, QStringLiteral("لا يوجد اتصال بالإنترنت للتحقق من التحديثات"));
    co_return;
  }
  QPointer<AppUpdateService> self(this);
  // Set before the request, so a failed check counts too and a window activation during a slow one
  // does not start another.
  m_lastCheck = Clock::nowUtc();
  setChecking(true);
  try {
    loadPackageInformation();
    const std::optional<AppReleaseModel> release = co_await fetchLatestRelease();
    if (!self) co_return;
    if (release)
      offer(*release, isManualCheck);
    else if (isManualCheck)
      emit notice(kUpToDateTitle, kUpToDate);
  } catch (const std::exception& error) {
    qCWarning(lcUpdates).noquote() << "[AppUpdateService]"
                                   << "Error checking for updates:" << error.what();
    if (self && isManualCheck) emit notice(kErrorTitle, QStringLiteral("تعذر التحقق من التحديثات حالياً"));
  }
  if (self) setChecking(false);
}

QCoro::Task<void> AppUpdateService::checkAgainWhenDue() {
  const qint64 interval = std::chrono::milliseconds(kRecheckInterval).count();
  // The interval is 3,600,000 ms: after a check at 10:00, an activation at 10:59 does nothing and
  // one at 11:00 checks again.
  if (!m_lastCheck || m_lastCheck->msecsTo(Clock::nowUtc()) >= interval) co_await checkForUpdates();
}

QCoro::Task<std::optional<AppReleaseModel>> AppUpdateService::fetchLatestRelease() {
  try {
    // The newest row by creation time wins, whatever its version number; limit(1) keeps several
    // active releases from being refused by maybeSingle().
    const std::optional<QJsonObject> row = co_await m_client.from(QStringLiteral("app_releases"))
                                               .select()
                                               .eq(QStringLiteral("is_active"), true)
                                               .order(QStringLiteral("created_at"), SortOrder::Descending)
                                               .limit(1)
                                               .maybeSingle();
    if (row) co_return AppReleaseModel::fromMap(*row);
  } catch (const std::exception& error) {
    // A failed query is only logged, so the search goes on to the fallback row just as when the
    // table has no active release.
    logNote("Note: app_releases table query skipped:", error);
  }
  // The fallback row: only the platform administrator may write this key, and more than one such row is refused
  // by maybeSingle rather than guessed between.
  try {
    const std::optional<QJsonObject> row = co_await m_client.from(QStringLiteral("system_settings"))
                                               .select(QStringLiteral("value"))
                                               .eq(QStringLiteral("key"), QStringLiteral("app_latest_release"))
                                               .maybeSingle();
    const QJsonValue value = row ? row->value(QStringLiteral("value")) : QJsonValue();
    if (value.isString()) {
      const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8());
      if (!document.isObject()) throw DataFormatError(QStringLiteral("the release is not a JSON object"));
      const AppReleaseModel release = AppReleaseModel::fromMap(document.object());
      // An inactive fallback counts as no release, in line with the is_active filter of the first
      // query.
      if (release.isActive) co_return release;
    }
  } catch (const std::exception& error) {
    logNote("Note: system_settings fallback skipped:", error);
  }
  co_return std::nullopt;
}

void AppUpdateService::offer(const AppReleaseModel& release, bool isManualCheck) {
  // Stored before the comparison, so latestRelease shows the published release even when it is not
  // newer than the running one.
  m_latestRelease = release;
  emit latestReleaseChanged();
  if (!ReleaseVersion::isNewer(release.version, m_currentVersion)) {
    setUpdateAvailable(false);
    if (isManualCheck) emit notice(kUpToDateTitle, kUpToDate + QStringLiteral(" (") + release.version + u')');
    return;
  }
  const QString minimum = release.minSupportedVersion.value_or(QString()).trimmed();
  // A release marked optional still becomes mandatory when its minimum is above the running
  // version: with 1.0.11 running, a minimum of 1.0.12 forces the update and a blank one does not.
  const bool mandatory =
      release.isMandatory || (!minimum.isEmpty() && ReleaseVersion::isNewer(minimum, m_currentVersion));
  setUpdateAvailable(true);
  setMandatory(mandatory);
  // Holds back the prompt only: the flags are already set, so the interface can still show that an
  // update exists. Mandatory releases and manual checks skip the quiet period.
  if (!mandatory && !isManualCheck &&
      QuietPeriod::isQuiet(m_store.value(kPostponedVersionKey).toString(),
                           m_store.value(kPostponedTimeKey, 0).toLongLong(), release.version,
                           Clock::nowUtc().toMSecsSinceEpoch())) {
    qCInfo(lcUpdates).noquote() << "[AppUpdateService]"
                                << "Update alert suppressed: dismissed within last 24h.";
    return;
  }
  // While a prompt is open m_promptRelease stays as it is, so postponeUpdate() keeps the version
  // the user was shown, even if a later check found another.
  if (m_isPromptOpen) return;
  m_promptRelease = release;
  // The state is set before the signals because a directly connected slot may call promptClosed()
  // before emit returns.
  m_isPromptOpen = true;
  emit isPromptOpenChanged();
  emit promptRequested(toVariantMap(release), mandatory);
}

void AppUpdateService::postponeUpdate() {
  if (!m_promptRelease) return;
  m_store.setValue(kPostponedVersionKey, m_promptRelease->version);
  m_store.setValue(kPostponedTimeKey, Clock::nowUtc().toMSecsSinceEpoch());
  m_store.sync();
}

// A repeated call changes nothing and sends no signal.
void AppUpdateService::promptClosed() {
  m_promptRelease.reset();
  if (!m_isPromptOpen) return;
  m_isPromptOpen = false;
  emit isPromptOpenChanged();
}

void AppUpdateService::openDownloadUrl(const QString& address) {
  const QString trimmed = address.trimmed();
  if (trimmed.isEmpty()) {
    emit notice(kNoticeTitle, QStringLiteral("رابط التحديث غير متوفر حالياً"));
    return;
  }
  // Strict mode makes a malformed address invalid instead of repairing it, and refusalOf() then
  // turns it down.
  const QUrl url(trimmed, QUrl::StrictMode);
  QString refusal = refusalOf(url);
  // The launcher is asked only when there is no refusal; its own failure becomes one, so both end
  // in the same log line and notice.
  if (refusal.isEmpty() && !m_launcher.open(url)) refusal = QStringLiteral("لا يوجد برنامج يفتح الرابط");
  if (refusal.isEmpty()) return;
  qCWarning(lcUpdates).noquote() << "[AppUpdateService]"
                                 << "Error launching update URL:" << trimmed << refusal;
  emit notice(kErrorTitle, kCannotOpen + refusal);
}

QString AppUpdateService::refusalOf(const QUrl& url) const {
  if (!url.isValid() || url.host().isEmpty()) return QStringLiteral("الرابط غير صالح");
  if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
    return QStringLiteral("يُقبل رابط آمن (https) فقط");
  // INI files read a value with commas back as a list; a single host comes back as text.
  const QStringList allowed = m_store.value(kAllowedHostsKey).toStringList().join(u',').split(u',', Qt::SkipEmptyParts);
  // This test sees the list before trimming: a setting of blanks alone is not empty, so it refuses
  // every host.
  if (allowed.isEmpty()) return {};
  const QString host = url.host().toLower();
  for (QString entry : allowed) {
    // Splitting "a.example, b.example" leaves a space before the second host, and the comparison
    // below is case-sensitive.
    entry = entry.trimmed().toLower();
    // The added dot keeps the match to whole labels: "example.com" admits "example.com" and
    // "dl.example.com", but not "myexample.com".
    if (!entry.isEmpty() && (host == entry || host.endsWith(u'.' + entry))) return {};
  }
  return QStringLiteral("موقع الرابط غير مسموح به");
}

// Like the two setters below, it emits only on a real change and after storing the value, so a
// slot that reads the property sees the new state.
void AppUpdateService::setChecking(bool checking) {
  if (m_isChecking == checking) return;
  m_isChecking = checking;
  emit isCheckingChanged();
}

void AppUpdateService::setUpdateAvailable(bool available) {
  if (m_updateAvailable == available) return;
  m_updateAvailable = available;
  emit updateAvailableChanged();
}

void AppUpdateService::setMandatory(bool mandatory) {
  if (m_isMandatory == mandatory) return;
  m_isMandatory = mandatory;
  emit isMandatoryChanged();
}
