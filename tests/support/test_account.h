#pragma once

#include <QJsonObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "services/auth/auth_service.h"
#include "services/auth/session_gateway.h"
#include "services/backend/backend_client.h"

class KeyValueStore;
class LocalDbService;

// The server's side of an account session, played in memory. A sign-in (any password or renewal token) gets `user`,
// and the account's row is `profile`; without a user every sign-in is refused as with wrong credentials.
class TestSessionGateway : public SessionGateway {
 public:
  std::optional<BackendUser> user;
  QJsonObject profile;

  std::optional<BackendSession> session() const override { return m_session; }
  QCoro::Task<BackendSession> signInWithPassword(QString email, QString password) override;
  QCoro::Task<BackendSession> signInWithRefreshToken(QString refreshToken) override;
  QCoro::Task<void> renew() override;
  QCoro::Task<void> signOut() override;
  QCoro::Task<QJsonObject> loadProfile(BackendUser user) override;
  void follow(QObject* context, std::function<void(AuthEvent)> handler) override;

  // The server ends the session: it is forgotten here and the follower told, as the client tells of a refused
  // renewal.
  void endSession();

 private:
  QCoro::Task<BackendSession> start();

  std::optional<BackendSession> m_session;
  QPointer<QObject> m_context;
  std::function<void(AuthEvent)> m_handler;
};

// An account service whose session runs over a TestSessionGateway, for tests of what follows the account (data
// layer, settings, devices, documents, screens). Its other operations go to an unconfigured backend client and
// fail as on a machine without a backend. `preferences` and `localDb` may be null: nothing is cached or claimed then.
class TestAccount {
 public:
  explicit TestAccount(KeyValueStore* preferences = nullptr, LocalDbService* localDb = nullptr);

  // Signs `user` in with `profile` as the account's row, as a sign-in with a password does, and waits for it.
  void signIn(const BackendUser& user, const QJsonObject& profile = {});
  // The account's row changes on the server and is read again.
  void setProfile(const QJsonObject& profile);
  // The server ends the session (the local data stays); waits until nobody is signed in.
  void signOut();

  BackendClient backend;
  TestSessionGateway* gateway = nullptr;  // owned by `auth`
  AuthService auth;
};

// The account service of a machine without a backend configured: every operation reaches the backend client and is
// refused as it is there.
struct UnconfiguredAccount {
  UnconfiguredAccount();

  BackendClient backend;
  AuthService auth;
};
