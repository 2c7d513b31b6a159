/*
 * Ties sign-in, renewal, sign-out, auth events and the profile read to one BackendClient, behind
 * the SessionGateway interface.
 */
#pragma once

#include "app_export.h"
#include "services/auth/profile_loader.h"
#include "services/auth/session_gateway.h"

class BackendClient;

// The account session's side of the backend client: its authentication (AuthClient) and the profile row.
class APP_EXPORT BackendSessionGateway : public SessionGateway {
 public:
  explicit BackendSessionGateway(BackendClient& backend);

  std::optional<BackendSession> session() const override;
  QCoro::Task<BackendSession> signInWithPassword(QString email, QString password) override;
  QCoro::Task<BackendSession> signInWithRefreshToken(QString refreshToken) override;
  QCoro::Task<void> renew() override;
  QCoro::Task<void> signOut() override;
  QCoro::Task<QJsonObject> loadProfile(BackendUser user) override;
  void follow(QObject* context, std::function<void(AuthEvent)> handler) override;

 private:
  // Held by reference, not owned: the client must outlive the gateway.
  BackendClient& m_backend;
  // One loader for the gateway's whole life, because it remembers when each account's activity was
  // last stamped.
  ProfileLoader m_loader;
};
