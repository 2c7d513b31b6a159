#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"
#include "services/backend/backend_session.h"

enum class AuthEvent;

// What an account session asks of the backend: the session the client keeps, signing in and out, renewal, the
// account's profile row, and the client's own session events. The session's rules stay on this side of the seam,
// so they run the same over the backend (BackendSessionGateway) and over a stand-in that plays the server.
// Failures are the backend's exceptions (BackendError and its kin), passed through unchanged.
class APP_EXPORT SessionGateway {
 public:
  virtual ~SessionGateway();

  // The session the client holds now, kept between runs.
  virtual std::optional<BackendSession> session() const = 0;
  virtual QCoro::Task<BackendSession> signInWithPassword(QString email, QString password) = 0;
  virtual QCoro::Task<BackendSession> signInWithRefreshToken(QString refreshToken) = 0;
  // Renews the kept session; a definitive refusal ends it.
  virtual QCoro::Task<void> renew() = 0;
  // Forgets the session here even when the server cannot be reached.
  virtual QCoro::Task<void> signOut() = 0;
  // The account's profile row, made when missing (see ProfileLoader).
  virtual QCoro::Task<QJsonObject> loadProfile(BackendUser user) = 0;
  // Calls `handler` with each session event of the client while `context` lives.
  virtual void follow(QObject* context, std::function<void(AuthEvent)> handler) = 0;
};
