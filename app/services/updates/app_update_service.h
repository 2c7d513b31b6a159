#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <chrono>
#include <optional>

#include "app_export.h"
#include "data/models/accounts/app_release_model.h"

class BackendClient;
class KeyValueStore;
class NetworkService;
class PackageInformation;
class UrlLauncher;

// Tells the user when a newer release has been published (backend table `app_releases`, or the administrator's
// `system_settings` row "app_latest_release" when that table gives none). It never downloads anything: the
// prompt's button opens the release's download address, and only an https address on an allowed host.
//
// The prompt itself is a screen of the shell: the service asks for it with promptRequested (never while one is
// open) and the screen reports back with postponeUpdate() and promptClosed(). Messages for the user arrive as
// notice(title, text); automatic checks send none unless there is an update to offer.
class APP_EXPORT AppUpdateService : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString versionLabel READ versionLabel NOTIFY versionChanged)
  Q_PROPERTY(QString currentVersion READ currentVersion NOTIFY versionChanged)
  Q_PROPERTY(QVariantMap latestRelease READ latestReleaseMap NOTIFY latestReleaseChanged)
  Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)
  Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateAvailableChanged)
  Q_PROPERTY(bool isMandatory READ isMandatory NOTIFY isMandatoryChanged)
  Q_PROPERTY(bool isPromptOpen READ isPromptOpen NOTIFY isPromptOpenChanged)

 public:
  static inline const QString kPostponedVersionKey = QStringLiteral("dismissed_update_version_prompt");
  static inline const QString kPostponedTimeKey = QStringLiteral("dismissed_update_time_millis");
  // The hosts a download address may name, separated by commas; any host when empty. The address is https always.
  static inline const QString kAllowedHostsKey = QStringLiteral("update_download_hosts");
  // How long after a check the window's activation may ask again, so a release published meanwhile (a mandatory
  // one above all) reaches a till that runs for days.
  static constexpr std::chrono::hours kRecheckInterval{1};

  // `network` may be null: the check then does not ask whether the device is online.
  AppUpdateService(BackendClient& client, KeyValueStore& store, const PackageInformation& package,
                   UrlLauncher& launcher, NetworkService* network, QObject* parent = nullptr);

  // The running version, "1.0.11+15", and its label, "الإصدار v1.0.11".
  QString currentVersion() const { return m_currentVersion; }
  QString versionLabel() const;
  const std::optional<AppReleaseModel>& latestRelease() const { return m_latestRelease; }
  QVariantMap latestReleaseMap() const;
  bool isChecking() const { return m_isChecking; }
  bool updateAvailable() const { return m_updateAvailable; }
  bool isMandatory() const { return m_isMandatory; }
  bool isPromptOpen() const { return m_isPromptOpen; }

  // One check. Only a manual check (the settings tab) reports "up to date", "offline" and failures; an automatic
  // one (the main screen opening, a change of the releases) stays quiet for 24 hours after "remind me later" for
  // that version of an optional update. Never throws.
  QCoro::Task<void> checkForUpdates(bool isManualCheck = false);
  // An automatic check when none has run for kRecheckInterval (by the clock), else nothing: the window's activation.
  QCoro::Task<void> checkAgainWhenDue();

  // "Remind me later" on the open prompt: keeps its version and the time; the screen then closes the prompt.
  Q_INVOKABLE void postponeUpdate();
  // The prompt has closed, however it closed.
  Q_INVOKABLE void promptClosed();
  // Opens the release's download address in the browser; refused unless https on an allowed host.
  Q_INVOKABLE void openDownloadUrl(const QString& address);

 signals:
  void versionChanged();
  void latestReleaseChanged();
  void isCheckingChanged();
  void updateAvailableChanged();
  void isMandatoryChanged();
  void isPromptOpenChanged();
  // Show the update prompt for `release` (its fields as in latestRelease); a mandatory one cannot be dismissed.
  void promptRequested(const QVariantMap& release, bool mandatory);
  // A short message for the user (a snack bar at the top).
  void notice(const QString& title, const QString& text);

 private:
  void loadPackageInformation();
  QCoro::Task<std::optional<AppReleaseModel>> fetchLatestRelease();
  // Decides what the found release means and asks for the prompt when it should show.
  void offer(const AppReleaseModel& release, bool isManualCheck);
  // Why `url` may not be opened, or empty when it may.
  QString refusalOf(const QUrl& url) const;
  void setChecking(bool checking);
  void setUpdateAvailable(bool available);
  void setMandatory(bool mandatory);

  BackendClient& m_client;
  KeyValueStore& m_store;
  const PackageInformation& m_package;
  UrlLauncher& m_launcher;
  QPointer<NetworkService> m_network;
  QString m_currentVersion;
  std::optional<AppReleaseModel> m_latestRelease;
  std::optional<AppReleaseModel> m_promptRelease;
  bool m_isChecking = false;
  bool m_updateAvailable = false;
  bool m_isMandatory = false;
  bool m_isPromptOpen = false;
  std::optional<QDateTime> m_lastCheck;  // when the last check that reached for the backend started
};
