#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "platform/credential_store.h"
#include "services/auth/account_access.h"
#include "services/auth/account_registration.h"
#include "services/auth/account_session.h"
#include "services/auth/staff_accounts.h"

class BackendClient;
class KeyValueStore;
class LocalDbService;
class SessionGateway;

// The account signed in on this device as screens and services see it: one door to its session (AccountSession),
// its access rules (AccountAccess, as observable properties), the operations before a sign-in
// (AccountRegistration), the edits of its own row and password, and its store's staff (StaffAccounts).
//
// Operations the user waits for return none on success or the message to show (Arabic, or for a few password and
// e-mail operations the backend's own text); none of them throws. Passwords pass through untouched, never trimmed.
//
// What the rest of the system hooks on (start-up connects them, SessionSteps):
// - storeSignedIn(storeId): an account of a store is signed in and its store is known, at start-up with a kept
//   session and after every sign-in; not for a platform administrator. The first pull and realtime listening start
//   here.
// - accountSignedIn(userId, email): a sign-in with a password or a kept renewal token succeeded (quick sign-in
//   compares the account with the one it keeps).
// - addSignOutStep(): awaited work before a session ends (a running pull ends, realtime listening stops).
// - refreshProfile(): the profile watch calls it when the account's row changes remotely.
// - The backend client's own events are followed from init() on: a password-recovery link
//   (AuthClient::exchangeCodeForSession) sets isPasswordRecovery; a session the server ended signs out here.
class APP_EXPORT AuthService : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY isLoggedInChanged)
  Q_PROPERTY(bool isPasswordRecovery READ isPasswordRecovery NOTIFY isPasswordRecoveryChanged)
  Q_PROPERTY(QJsonObject profile READ profile NOTIFY profileChanged)
  Q_PROPERTY(QJsonObject currentUser READ currentUserRecord NOTIFY currentUserChanged)
  Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY accessChanged)
  Q_PROPERTY(bool isOwner READ isOwner NOTIFY accessChanged)
  Q_PROPERTY(bool isEmployee READ isEmployee NOTIFY accessChanged)
  Q_PROPERTY(QString activeUserId READ activeUserId NOTIFY accessChanged)
  Q_PROPERTY(QString currentInvoicePrefix READ currentInvoicePrefixText NOTIFY accessChanged)
  Q_PROPERTY(QStringList grantedPermissions READ grantedPermissions NOTIFY accessChanged)
  Q_PROPERTY(QString currentUserName READ currentUserName NOTIFY accessChanged)
  Q_PROPERTY(QString displayAccountIdentifier READ displayAccountIdentifier NOTIFY accessChanged)
  Q_PROPERTY(bool isRegisteredWithWhatsApp READ isRegisteredWithWhatsApp NOTIFY accessChanged)

 public:
  static constexpr const auto& kPhoneAccountEmailDomain = AccountAccess::kPhoneAccountEmailDomain;
  static constexpr const auto& kAuthRedirectUrl = AccountRegistration::kAuthRedirectUrl;

  // The session goes through the backend client's authentication.
  AuthService(BackendClient& backend, KeyValueStore* preferences, std::shared_ptr<CredentialStore> credentials,
              LocalDbService* localDb, QObject* parent = nullptr);
  // The session goes through `gateway`; the account's other operations through `backend`.
  AuthService(std::unique_ptr<SessionGateway> gateway, BackendClient& backend, KeyValueStore* preferences,
              std::shared_ptr<CredentialStore> credentials, LocalDbService* localDb, QObject* parent = nullptr);
  ~AuthService() override;

  // Takes back the session the backend client kept, renews it when it has expired, loads the profile (the cached
  // one first), and from then on follows the backend client's events. A second call only reloads the profile.
  // The backend client's recoverSession must have run before.
  QCoro::Task<void> init();
  // Signs in, loads the profile and announces the store.
  QCoro::Task<std::optional<QString>> login(QString email, QString password);
  // The same with a renewal token kept from an earlier session (quick sign-in); the session's next token is in the
  // backend client's session afterwards.
  QCoro::Task<std::optional<QString>> signInWithRefreshToken(QString refreshToken);
  // Creates the account; where the server confirms accounts at once (no mail to wait for), signs it in too.
  QCoro::Task<std::optional<QString>> registerAccount(QString email, QString password, QString phone);
  QCoro::Task<std::optional<QString>> resolveEmailFromPhoneOrEmail(QString text);
  QCoro::Task<std::optional<QString>> sendPasswordResetEmail(QString email);
  // Sets the new password during a password recovery.
  QCoro::Task<std::optional<QString>> forceSetPassword(QString password);
  // The sign-out the user asks for; never fails (each step is guarded, the backend may be unreachable). It empties
  // the local record cache and the sync queue (a platform administrator's keeps them), so screens ask through the
  // logout confirmation, which counts what is unsent, first.
  QCoro::Task<void> logout();
  // The same, keeping the local record cache and the sync queue for the next account of the same store (after a
  // password reset, whose user signs in again at once).
  QCoro::Task<void> logoutKeepingLocalData();

  bool isLoggedIn() const { return m_session->isLoggedIn(); }
  bool isPasswordRecovery() const { return m_session->isPasswordRecovery(); }
  const QJsonObject& profile() const { return m_session->profile(); }
  const std::optional<BackendUser>& currentUser() const { return m_session->user(); }
  // The rules below, as one value.
  AccountAccess access() const { return m_session->access(); }

  std::optional<QString> currentUserId() const { return access().userId(); }
  QString activeUserId() const { return access().storeId(); }
  bool isAdmin() const { return access().isAdmin(); }
  bool isOwner() const { return access().isOwner(); }
  bool isEmployee() const { return access().isEmployee(); }
  Q_INVOKABLE bool hasPermission(const QString& key) const { return access().hasPermission(key); }
  QStringList grantedPermissions() const { return access().grantedPermissions(); }
  std::optional<QString> currentInvoicePrefix() const { return access().invoicePrefix(); }
  QString currentUserName() const { return access().creatorName(); }
  QString displayAccountIdentifier() const { return access().displayAccountIdentifier(); }
  bool isRegisteredWithWhatsApp() const { return access().isRegisteredWithWhatsApp(); }

  // Loads the profile again (the cached copy, then the server's row).
  QCoro::Task<void> refreshProfile();
  // Writes the given columns of the account's row and lays them over the profile.
  QCoro::Task<std::optional<QString>> updateProfile(QJsonObject changes);
  // The owner's name, phone and shop name, from the store setup screen.
  QCoro::Task<std::optional<QString>> updateStoreProfile(QString fullName, QString phone, QString shopName);
  QCoro::Task<std::optional<QString>> changePassword(QString password);
  // Whether `password` is the account's; a right one renews the session.
  QCoro::Task<bool> verifyPassword(QString password);

  // Staff accounts of the signed-in owner's store (see StaffAccounts); refused here for anyone but the owner or a
  // platform administrator.
  QCoro::Task<std::optional<QString>> createEmployee(QString email, QString fullName, QString invoicePrefix,
                                                     QString password, QJsonObject permissions);
  QCoro::Task<std::optional<QString>> updateEmployee(QString fullName, QString invoicePrefix,
                                                     std::optional<QString> newPassword, QJsonObject permissions,
                                                     QString staffId);
  QCoro::Task<std::optional<QString>> deleteEmployee(QString staffId);

  // Why the backend cannot be reached whatever the network does (the settings file missing or unusable); empty when
  // it is configured.
  QString backendConfigurationError() const;
  // Where no credential store answers, the session lives in memory only and the user signs in at each start. True
  // the first time it is asked while that holds, so the user is told once.
  bool takeUnkeptSessionNotice();

  // Work to await before a session ends (AccountSession::addSignOutStep).
  void addSignOutStep(std::function<QCoro::Task<void>()> step);

 signals:
  void isLoggedInChanged();
  void isPasswordRecoveryChanged();
  void profileChanged();
  void currentUserChanged();
  // Anything the role and permission rules read changed.
  void accessChanged();
  void storeSignedIn(const QString& storeId);
  void accountSignedIn(const QString& userId, const QString& email);

 private:
  // The refusal for staff changes by anyone but the owner or an administrator; none when allowed.
  std::optional<QString> staffRefusal(const QString& refused) const;
  QJsonObject currentUserRecord() const;
  QString currentInvoicePrefixText() const { return currentInvoicePrefix().value_or(QString()); }

  BackendClient& m_backend;
  AccountSession* m_session;            // a child
  AccountRegistration* m_registration;  // a child
  StaffAccounts m_staff;
  bool m_unkeptSessionTold = false;
};
