/*
 * Hands the session calls on to the backend client's AuthClient, fetched anew through auth() at
 * each call, and the profile read to its own ProfileLoader. It holds no session itself: session()
 * returns whatever AuthClient has at that moment.
 */
#include "services/auth/backend_session_gateway.h"

#include "services/backend/backend_client.h"

BackendSessionGateway::BackendSessionGateway(BackendClient& backend) : m_backend(backend), m_loader(backend) {}

std::optional<BackendSession> BackendSessionGateway::session() const {
  return m_backend.auth()->session();
}

QCoro::Task<BackendSession> BackendSessionGateway::signInWithPassword(QString email, QString password) {
  return m_backend.auth()->signInWithPassword(std::move(email), std::move(password));
}

QCoro::Task<BackendSession> BackendSessionGateway::signInWithRefreshToken(QString refreshToken) {
  return m_backend.auth()->signInWithRefreshToken(std::move(refreshToken));
}

QCoro::Task<void> BackendSessionGateway::renew() {
  co_await m_backend.auth()->refreshSession();
}

QCoro::Task<void> BackendSessionGateway::signOut() {
  return m_backend.auth()->signOut();
}

QCoro::Task<QJsonObject> BackendSessionGateway::loadProfile(BackendUser user) {
  return m_loader.load(std::move(user));
}

// The connection ends with `context`, so a handler that captures it is not called after its
// destruction. Passing null would connect nothing.
void BackendSessionGateway::follow(QObject* context, std::function<void(AuthEvent)> handler) {
  QObject::connect(m_backend.auth(), &AuthClient::authStateChanged, context, std::move(handler));
}
