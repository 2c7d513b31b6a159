#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "app_export.h"
#include "core/async_mutex.h"
#include "platform/credential_store.h"
#include "services/backend/backend_session.h"
#include "services/backend/backend_transport.h"

// What happened to the session; authStateChanged carries it.
enum class AuthEvent { InitialSession, SignedIn, SignedOut, TokenRefreshed, PasswordRecovery, UserUpdated };

// What a sign-up gave: a session when the server confirms accounts at once, else only the new user (who confirms
// through the mailed link). Neither when the server kept the answer to itself.
struct APP_EXPORT SignUpResult {
  std::optional<BackendUser> user;
  std::optional<BackendSession> session;
};

// The backend's authentication: sign-in, sign-up, password recovery through the code exchange, the user record and
// sign-out, and the session they give.
//
// The session, its renewal token included, is kept between runs in the credential store under a key named after
// the project address, and recoverSession() takes it back at start-up. Where no credential store answers, the
// session lives in memory only (one log line says so) and the user signs in again at the next start.
//
// The access token is renewed shortly before it expires (BackendSession::renewAt): by a timer, and before any
// request that would carry a token about to expire. A request refused for an expired token
// (isExpiredTokenRefusal) renews the session once and is sent once more; this is the one place that renews for a
// refusal, so callers never renew again. Renewals never overlap: a request that finds one
// running waits for it. Only a refusal of the renewal token itself (isFinalRenewalRefusal) ends the session
// (SignedOut); no answer, a time-out, a rate limit or a server error keeps it, and the timer tries again after a
// pause that doubles with each failure (kRetryRenewal up to kLongestRetry), so the account stays signed in while the
// device is offline or the server is busy.
class APP_EXPORT AuthClient : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kRetryRenewal{30'000};
  static constexpr std::chrono::milliseconds kLongestRetry{15 * 60'000};

  AuthClient(BackendTransport* transport, std::shared_ptr<CredentialStore> credentials, QObject* parent = nullptr);

  const std::optional<BackendSession>& session() const { return m_session; }
  std::optional<BackendUser> currentUser() const;

  // Takes back the session kept by an earlier run, renews it when it has expired, and reports InitialSession.
  QCoro::Task<void> recoverSession();
  QCoro::Task<BackendSession> signInWithPassword(QString email, QString password);
  // Takes a session from a renewal token kept apart from the session (sign-in by the device's check): SignedIn. The
  // server uses the token up.
  QCoro::Task<BackendSession> signInWithRefreshToken(QString refreshToken);
  // `data` becomes the user's metadata; `redirectTo` is where the confirmation link leads.
  QCoro::Task<SignUpResult> signUp(QString email, QString password, QJsonObject data, QString redirectTo);
  // Mails a password-reset link leading to `redirectTo`; the code it brings back goes to exchangeCodeForSession.
  QCoro::Task<void> resetPasswordForEmail(QString email, QString redirectTo);
  // Trades the code of a mailed link for a session: PasswordRecovery when the link was a password reset, else
  // SignedIn.
  QCoro::Task<BackendSession> exchangeCodeForSession(QString authCode);
  QCoro::Task<BackendSession> refreshSession();
  QCoro::Task<BackendUser> getUser();
  // `attributes`: {"password": ...} and/or {"data": {...}}.
  QCoro::Task<BackendUser> updateUser(QJsonObject attributes);
  // Ends this device's session on the server (other devices stay signed in) and forgets it here, also when the
  // server cannot be reached.
  QCoro::Task<void> signOut();

  // A usable access token, renewed first when it is about to expire; empty when nobody is signed in.
  QCoro::Task<QByteArray> accessToken();
  // Sends `call` as the signed-in user (as the anonymous caller when nobody is), renewing and resending once when
  // the server refuses an expired token.
  QCoro::Task<BackendReply> authorizedSend(BackendCall call);

  // Whether the backend refused a request for its token (expired or otherwise unusable), judged by the answer's
  // status and code: 401 with PGRST301/PGRST303 (REST), 403 bad_jwt (authentication), InvalidJWT (storage).
  static bool isExpiredTokenRefusal(const BackendError& error);
  // Whether the answer to a renewal refuses the renewal token for good: 400, 401 or 403 with a code that says the
  // token is unknown, spent or revoked, or its account gone. Anything else (408, 429, 5xx, no answer) may pass.
  static bool isFinalRenewalRefusal(const BackendError& error);

  // Whether the session outlives the program: false once no credential store answered.
  bool keepsSession() const { return m_credentialsAnswer; }

  // The credential store key of this project's session.
  QString storageKey() const;

 signals:
  void authStateChanged(AuthEvent event);

 private:
  QCoro::Task<QJsonObject> post(QString path, QString query, QJsonObject body);
  // Renews unless another renewal replaced `staleToken` meanwhile.
  QCoro::Task<void> renew(QString staleToken);
  QCoro::Task<void> renewOnTimer();
  QCoro::Task<void> adopt(BackendSession session, AuthEvent event);
  QCoro::Task<void> forget(AuthEvent event);
  // The code flow of a mailed link: its verifier is kept (in memory and in the credential store, so a link opened
  // after a restart still works) until the code is exchanged.
  QCoro::Task<QString> startCodeFlow(bool recovery);
  QCoro::Task<void> endCodeFlow();
  static QJsonObject withCodeChallenge(QJsonObject body, const QString& verifier);
  static QString redirectQuery(const QString& redirectTo);
  QString codeFlowKey() const;
  // The credential store, or nothing once it failed to answer.
  QCoro::Task<void> store(QString key, std::optional<QString> value);
  QCoro::Task<std::optional<QString>> load(QString key);
  void credentialStoreFailed(const QString& reason);
  // The renewal timer: at the session's renewal time, or after `delay`; a later call or stopRenewal() replaces it.
  void scheduleRenewal();
  void scheduleRenewal(std::chrono::milliseconds delay);
  void stopRenewal();
  qint64 nowSeconds() const;

  BackendTransport* m_transport;
  std::shared_ptr<CredentialStore> m_credentials;
  std::optional<BackendSession> m_session;
  AsyncMutex m_renewLock;
  quint64 m_renewalTimer = 0;  // bumped to cancel the pending renewal timer
  int m_renewalFailures = 0;   // in a row, for the pause before the next try
  std::optional<QString> m_codeFlow;
  bool m_credentialsAnswer = true;
};
