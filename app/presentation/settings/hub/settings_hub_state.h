#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <memory>

#include "app_export.h"
#include "presentation/frame/view_state.h"

class AppUpdateService;
class AuthService;
class CurrencyService;
class SupportLinks;
class UrlLauncher;

// The settings tab: who is signed in and for which store, which sections the account sees (the business section
// with the "settings" right, its staff tile and the backup section for the owner or an administrator), the
// currency and the update check. Everything is read from the services on each change, so sections appear and
// disappear as soon as the profile changes.
class APP_EXPORT SettingsHubState : public ViewState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString shopName READ shopName NOTIFY accountChanged)
  Q_PROPERTY(QString shopPhone READ shopPhone NOTIFY accountChanged)
  Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY accountChanged)
  Q_PROPERTY(QString accountIdentifier READ accountIdentifier NOTIFY accountChanged)
  Q_PROPERTY(bool showsBusinessSection READ showsBusinessSection NOTIFY accountChanged)
  Q_PROPERTY(bool showsStaffTile READ managesStore NOTIFY accountChanged)
  Q_PROPERTY(bool showsBackupSection READ managesStore NOTIFY accountChanged)
  Q_PROPERTY(QString currencyText READ currencyText NOTIFY currencyChanged)
  Q_PROPERTY(QVariantList currencies READ currencies CONSTANT)
  Q_PROPERTY(QString updateSubtitle READ updateSubtitle NOTIFY updateChanged)
  Q_PROPERTY(bool updateChecking READ updateChecking NOTIFY updateChanged)
  // The "تحديث متاح" badge: an update is known and no check runs.
  Q_PROPERTY(bool showsUpdateBadge READ showsUpdateBadge NOTIFY updateChanged)
  // The maker's support addresses as configured (SupportLinks); empty when not configured, and their buttons hide.
  Q_PROPERTY(QString supportChatUrl READ supportChatUrl CONSTANT)
  Q_PROPERTY(QString tutorialsUrl READ tutorialsUrl CONSTANT)
  Q_PROPERTY(QString socialPageUrl READ socialPageUrl CONSTANT)

 public:
  // With the registered services (the update service and the support addresses may be absent) and the desktop's
  // browser.
  explicit SettingsHubState(QObject* parent = nullptr);
  SettingsHubState(AuthService* auth, CurrencyService* currency, AppUpdateService* updates,
                   std::shared_ptr<UrlLauncher> launcher, Navigator* navigator, QObject* parent = nullptr,
                   SupportLinks* support = nullptr);
  ~SettingsHubState() override;

  QString shopName() const;
  QString shopPhone() const;
  QString logoUrl() const;
  QString accountIdentifier() const;
  bool showsBusinessSection() const;
  bool managesStore() const;
  QString currencyText() const;
  QVariantList currencies() const;
  QString updateSubtitle() const;
  bool updateChecking() const;
  bool showsUpdateBadge() const;
  QString supportChatUrl() const;
  QString tutorialsUrl() const;
  QString socialPageUrl() const;

  // Pushes the screen named `view` over the main view; while it is not built, the placeholder titled `title`.
  Q_INVOKABLE void open(const QString& view, const QString& title);
  // The currency picker's choice; the tile shows it at once.
  Q_INVOKABLE void chooseCurrency(const QString& symbol, const QString& code);
  // A manual check, not awaited; nothing without the update service.
  Q_INVOKABLE void checkForUpdates();
  Q_INVOKABLE void openTutorials();

 signals:
  void accountChanged();
  void currencyChanged();
  void updateChanged();

 private:
  QString profileText(const char* key) const;

  QPointer<AuthService> m_auth;
  QPointer<CurrencyService> m_currency;
  QPointer<AppUpdateService> m_updates;
  std::shared_ptr<UrlLauncher> m_launcher;
  QPointer<SupportLinks> m_support;
};
