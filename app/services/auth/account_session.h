#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "platform/credential_store.h"
#include "services/auth/account_access.h"
#include "services/auth/local_store_claim.h"
#include "services/auth/profile_cache.h"
#include "services/auth/session_gateway.h"

class KeyValueStore;
class LocalDbService;

// The account's session on this device: signing in (password or renewal token), taking back a kept session and
// renewing it, loading the profile (the cached copy first), announcing the store, and ending the session.
//
// - A session whose renewal gets no answer, or a server error, stays: an offline till stays signed in with the cached
//   profile. Only a definitive refusal (the renewal token or the account is gone) ends it.
// - An end the user asks for (signOut) empties the local record cache and the sync queue, unless it asks to keep them
//   or the account is a platform administrator's (which never claimed them); an end the server decides keeps them
//   for an account of the same store (LocalStoreClaim).
// - The gateway's own events are followed from init() on; those caused by this session's own calls (OwnCall) are not.
class APP_EXPORT AccountSession : public QObject {
  Q_OBJECT

 public:
  // While one lives, the gateway's session events are taken as this session's own doing, not the server's.
  class OwnCall {
   public:
    explicit OwnCall(AccountSession* session);
    ~OwnCall();
    OwnCall(const OwnCall&) = delete;
    OwnCall& operator=(const OwnCall&) = delete;

   private:
    QPointer<AccountSession> m_session;
  };

  AccountSession(std::unique_ptr<SessionGateway> gateway, KeyValueStore* preferences,
                 std::shared_ptr<CredentialStore> credentials, LocalDbService* localDb, QObject* parent = nullptr);
  ~AccountSession() override;

  // Takes back the kept session, loads the profile (renewing the session when it has expired), and from then on
  // follows the gateway's events. With this account's profile kept on the device the session opens from it at once
  // and the renewal and the profile's reload go on in the background, so a start never waits for the network. A
  // second call only reloads the profile.
  QCoro::Task<void> init();
  // Sign-ins: none on success, else the message to show.
  QCoro::Task<std::optional<QString>> signInWithPassword(QString email, QString password);
  QCoro::Task<std::optional<QString>> signInWithRefreshToken(QString refreshToken);
  // What a sign-out the user asks for does with the local record cache and sync queue.
  enum class LocalData { Clear, Keep };

  // The sign-out the user asks for; never fails.
  QCoro::Task<void> signOut(LocalData data = LocalData::Clear);
  // Loads the profile again; false when the load ended the session.
  QCoro::Task<bool> loadProfile();
  // Whether `password` is the account's; a right one renews the session.
  QCoro::Task<bool> verifyPassword(QString password);
  // Lays `changes` over the profile (written to the server by the caller).
  void amendProfile(const QJsonObject& changes);
  // Keeps the profile as it is now in the signed cache.
  QCoro::Task<void> cacheProfile();
  // Work to await before a session ends, in the order added; a failing step is logged and the next one runs. An end
  // the user asked for runs them while the session still holds; one the server decided runs them after.
  void addSignOutStep(std::function<QCoro::Task<void>()> step);

  bool isLoggedIn() const { return m_isLoggedIn; }
  bool isPasswordRecovery() const { return m_isPasswordRecovery; }
  const QJsonObject& profile() const { return m_profile; }
  const std::optional<BackendUser>& user() const { return m_user; }
  AccountAccess access() const { return AccountAccess(m_profile, m_user, m_isLoggedIn); }

 signals:
  void isLoggedInChanged();
  void isPasswordRecoveryChanged();
  void profileChanged();
  void currentUserChanged();
  // Anything the access rules read changed.
  void accessChanged();
  void storeSignedIn(const QString& storeId);
  void accountSignedIn(const QString& userId, const QString& email);

 private:
  enum class SessionEnd { Requested, Involuntary };

  QCoro::Task<std::optional<QString>> signIn(std::function<QCoro::Task<BackendSession>()> start);
  QCoro::Task<std::optional<QString>> completeSignIn(BackendUser user);
  // Emits storeSignedIn once per session, as soon as the profile names the store, after claiming the local data
  // for it. False when the local data of another store ended the session.
  QCoro::Task<bool> announceStore();
  // Applies the account's kept profile and announces its store; false when none is kept.
  QCoro::Task<bool> openFromCachedProfile();
  QCoro::Task<void> endSession(SessionEnd kind);
  QCoro::Task<void> onEvent(AuthEvent event);
  // A new session (or none) begins: a profile load still running for the earlier one must not fill it.
  void beginSession();

  void applyUser(std::optional<BackendUser> user);
  void applyProfile(QJsonObject profile);
  void applyLoggedIn(bool loggedIn);
  void applyPasswordRecovery(bool recovery);

  std::unique_ptr<SessionGateway> m_gateway;
  ProfileCache m_cache;
  LocalStoreClaim m_claim;
  QList<std::function<QCoro::Task<void>()>> m_signOutSteps;

  bool m_isLoggedIn = false;
  bool m_isPasswordRecovery = false;
  QJsonObject m_profile;
  std::optional<BackendUser> m_user;
  bool m_isInitialized = false;
  // Bumped whenever a session starts or ends, so a profile load that finishes late cannot fill a later session.
  quint64 m_sessionGeneration = 0;
  int m_ownCalls = 0;
  QString m_announcedStore;
};
