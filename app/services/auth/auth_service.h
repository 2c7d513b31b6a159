#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "platform/credential_store.h"
#include "services/auth/profile_cache.h"
#include "services/backend/backend_session.h"

class BackendClient;
class KeyValueStore;
class LocalDbService;
class ProfileLoader;
class StaffAccounts;
enum class AuthEvent;

// The account signed in on this device: its session with the backend, its `profiles` row (for a staff member laid
// over with the owner's store identity), and the role and permission rules every screen consults.
//
// Operations the user waits for return none on success or the message to show (Arabic, or for a few password and
// e-mail operations the backend's own text); none of them throws. Passwords pass through untouched, never trimmed.
//
// Sessions:
// - The backend client keeps the session between runs; init() takes it back. A session whose renewal gets no
//   answer, or a server error, stays: an offline till stays signed in with the cached profile and renews once the
//   backend answers. Only a definitive refusal (the renewal token or the account is gone) ends it.
// - An end the user asks for (logout) empties the local record cache and the sync queue. An end the user did not
//   ask for keeps them, so unsynced sales wait for an account of the same store; an account of another store can
//   sign in on this device only once nothing of the earlier store waits to be sent.
//
// What the rest of the system hooks on (start-up connects them, SessionSteps):
// - storeSignedIn(storeId): an account of a store is signed in and its store is known, at start-up with a kept
//   session and after every sign-in; not for a platform administrator. The first pull and realtime listening start
//   here.
// - accountSignedIn(userId, email): a sign-in with a password or a kept renewal token succeeded (quick sign-in
//   compares the account with the one it keeps).
// - addSignOutStep(): awaited work before a session ends (a running pull ends, realtime listening stops).
// - refreshProfile(): the profile watch calls it when the account's row changes remotely.
// - The backend client's own events (AuthClient::authStateChanged) are followed from init() on: a password-recovery
//   link (AuthClient::exchangeCodeForSession) sets isPasswordRecovery; a session the server ended signs out here.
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
  // Accounts registered with a phone number sign in with that number's international digits at this domain.
  static constexpr char kPhoneAccountEmailDomain[] = "@wa.zelmora.app";
  // Where the confirmation and password-reset links lead: the program's own address scheme.
  static constexpr char kAuthRedirectUrl[] = "zelmora://login-callback";
  // The permission keys of a staff member, in the order the staff screen shows them.
  static const QStringList& permissionKeys();

  AuthService(BackendClient* backend, KeyValueStore* preferences, std::shared_ptr<CredentialStore> credentials,
              LocalDbService* localDb, QObject* parent = nullptr);
  // A service without a backend: nobody signs in except through setCurrentUser (tests and benchmarks of the data
  // layer); every operation answers with a failure.
  explicit AuthService(QObject* parent = nullptr);
  ~AuthService() override;

  // Takes back the session the backend client kept, renews it when it has expired, loads the profile (the cached
  // one first), and from then on follows the backend client's events. A second call only reloads the profile.
  QCoro::Task<void> init();
  // Signs in, loads the profile and announces the store.
  QCoro::Task<std::optional<QString>> login(QString email, QString password);
  // The same with a renewal token kept from an earlier session (quick sign-in); the session's next token is in the
  // backend client's session afterwards.
  QCoro::Task<std::optional<QString>> signInWithRefreshToken(QString refreshToken);
  // Creates the account; it does not sign it in. `phone` is stored normalised with the account.
  QCoro::Task<std::optional<QString>> registerAccount(QString email, QString password, QString phone);
  // An e-mail address as typed, or the account's e-mail for a phone number (Arabic-Indic digits allowed): the one
  // account holding that number, else the number's own sign-in address. None for a number of fewer than 9 digits,
  // without asking the backend.
  QCoro::Task<std::optional<QString>> resolveEmailFromPhoneOrEmail(QString text);
  QCoro::Task<std::optional<QString>> sendPasswordResetEmail(QString email);
  // Sets the new password during a password recovery.
  QCoro::Task<std::optional<QString>> forceSetPassword(QString password);
  // The sign-out the user asks for; never fails (each step is guarded, the backend may be unreachable).
  QCoro::Task<void> logout();

  bool isLoggedIn() const { return m_isLoggedIn; }
  bool isPasswordRecovery() const { return m_isPasswordRecovery; }
  const QJsonObject& profile() const { return m_profile; }
  const std::optional<BackendUser>& currentUser() const { return m_currentUser; }

  // The id of the user signed in on this device (a staff member's own id for a staff account); none when signed out.
  std::optional<QString> currentUserId() const;
  // The store key of all store data: the profile's "owner_id" when it is not blank (a staff member works in the
  // owner's store), else the signed-in user's id; empty when nobody is signed in.
  QString activeUserId() const;
  // The platform operator, by the profile's role or the server's user record.
  bool isAdmin() const;
  // Owner and staff need the account's profile row; until it is known the account is neither.
  bool isOwner() const;
  bool isEmployee() const;
  // Owners and administrators hold every permission; a staff member those whose value is the boolean true.
  Q_INVOKABLE bool hasPermission(const QString& key) const;
  QStringList grantedPermissions() const;
  // The invoice prefix of this user's sales: the profile's "invoice_prefix", else (only when the profile has no such
  // value) the one in its "permissions"; trimmed and upper-cased; none when blank.
  std::optional<QString> currentInvoicePrefix() const;
  // The name stamped on the records this user creates; never empty.
  QString currentUserName() const;
  QString displayAccountIdentifier() const;
  bool isRegisteredWithWhatsApp() const;
  // Names this user as the creator of a new record that names none.
  void stampCreator(std::optional<QString>& createdBy, std::optional<QString>& createdByName) const;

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

  // Work to await before a session ends, in the order added; a failing step is logged and the next one runs. An end
  // the user asked for runs them while the session still holds; one the server decided runs them after.
  void addSignOutStep(std::function<QCoro::Task<void>()> step);

  // Stand-ins for a sign-in where no backend takes part (tests and benchmarks of the data layer): the user is
  // signed in while it is set.
  void setCurrentUser(std::optional<BackendUser> user);
  void setProfile(QJsonObject profile);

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
  enum class SessionEnd { Requested, Involuntary };
  class OwnAuthCall;

  BackendClient& backend() const;
  // Starts the backend session with `start`, then completes the sign-in; the message to show on failure.
  QCoro::Task<std::optional<QString>> signIn(std::function<QCoro::Task<BackendSession>()> start);
  QCoro::Task<std::optional<QString>> completeSignIn(BackendUser user);
  // Loads the profile; false when the load ended the session.
  QCoro::Task<bool> loadProfile();
  // Emits storeSignedIn once per session, as soon as the profile names the store, after claiming the local data
  // for it. False when the local data of another store ended the session.
  QCoro::Task<bool> announceStore();
  // Whether the local store may serve `store`: it holds that store's data or none; the data another store left is
  // cleared when nothing of it waits to be sent. False (and logged) while it waits.
  QCoro::Task<bool> claimLocalStore(QString store);
  QCoro::Task<void> endSession(SessionEnd kind);
  QCoro::Task<void> onAuthEvent(AuthEvent event);
  QCoro::Task<qint64> unsyncedOperations();

  void applyUser(std::optional<BackendUser> user);
  void applyProfile(QJsonObject profile);
  void applyLoggedIn(bool loggedIn);
  void applyPasswordRecovery(bool recovery);
  QJsonObject currentUserRecord() const;
  QString currentInvoicePrefixText() const { return currentInvoicePrefix().value_or(QString()); }
  // The store a profile works in: its owner's id for a staff member, else the account's own.
  QString storeIdOf(const QJsonObject& profile) const;
  // The profile holds a row the server gave (now, or signed in the cache). Until then no role is granted, so a
  // device that never got its profile (offline, its cached copy refused) opens nothing of the store.
  bool profileKnown() const;

  BackendClient* m_backend = nullptr;
  KeyValueStore* m_preferences = nullptr;
  LocalDbService* m_localDb = nullptr;
  ProfileCache m_cache;
  std::unique_ptr<ProfileLoader> m_loader;
  std::unique_ptr<StaffAccounts> m_staff;
  QList<std::function<QCoro::Task<void>()>> m_signOutSteps;

  bool m_isLoggedIn = false;
  bool m_isPasswordRecovery = false;
  QJsonObject m_profile;
  std::optional<BackendUser> m_currentUser;
  bool m_isInitialized = false;
  // Bumped whenever a session starts or ends, so a profile load that finishes late cannot fill a later session.
  quint64 m_sessionGeneration = 0;
  // While this service itself signs in, up or out, the backend client's matching events are its own doing.
  int m_ownAuthCalls = 0;
  QString m_announcedStore;
};
