/*
 * Holds one account session and sends requests under it. Sign-ins, code exchanges and renewals
 * post to the authentication endpoints and hand the answer to adopt, which replaces the session,
 * sets the timer, stores the session and then emits the event; forget is the counterpart when it
 * ends. Other requests get their token from accessToken through authorizedSend. m_renewLock keeps
 * renewals and sign-out from overlapping. The object can be destroyed during a co_await, which is
 * what the QPointer checks after the waits are for.
 */
#include "services/backend/auth_client.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <algorithm>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "services/backend/rest_encoding.h"

namespace {

// Upper bound for one timer wait. A session due for renewal in three days is therefore renewed
// after one, as the timer renews whenever it fires.
constexpr qint64 kLongestTimerMs = 24LL * 3600 * 1000;

// Raised here without asking the server. Its status and code also satisfy isFinalRenewalRefusal,
// while isExpiredTokenRefusal returns false for it.
BackendError missingSession() {
  return BackendError(QStringLiteral("Auth session missing!"), QStringLiteral("session_not_found"), 401);
}

// 48 bytes from the system's generator encode to 64 characters (48 / 3 * 4), within the 43 to 128
// that PKCE allows for a verifier. The URL alphabet keeps to characters PKCE permits.
QByteArray randomVerifier() {
  QByteArray bytes(48, Qt::Uninitialized);
  QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

}  // namespace

bool AuthClient::isExpiredTokenRefusal(const BackendError& error) {
  // By status and code together, never by the message: a row refused with a message about a token (a trigger's,
  // say) is no expired session, and neither is a 401 for a missing key or an unauthenticated row refusal (42501).
  const QString& code = error.code();
  switch (error.status()) {
    case 401:  // the REST layer: PGRST301 on older servers, PGRST303 on newer ones; storage on some versions
      return code == QLatin1String("PGRST301") || code == QLatin1String("PGRST303") ||
             code == QLatin1String("InvalidJWT");
    case 403:  // authentication
      return code == QLatin1String("bad_jwt");
    case 400:  // storage
      return code == QLatin1String("InvalidJWT");
    default:
      return false;
  }
}

// Status and code must both match: a 503 with "session_not_found" is not final, and neither is a
// 400 with a code outside the list.
bool AuthClient::isFinalRenewalRefusal(const BackendError& error) {
  static const QStringList kCodes = {QStringLiteral("invalid_grant"),
                                     QStringLiteral("refresh_token_not_found"),
                                     QStringLiteral("refresh_token_already_used"),
                                     QStringLiteral("session_not_found"),
                                     QStringLiteral("session_expired"),
                                     QStringLiteral("user_not_found"),
                                     QStringLiteral("user_banned")};
  const int status = error.status();
  return (status == 400 || status == 401 || status == 403) && kCodes.contains(error.code());
}

AuthClient::AuthClient(BackendTransport* transport, std::shared_ptr<CredentialStore> credentials, QObject* parent)
    : QObject(parent), m_transport(transport), m_credentials(std::move(credentials)) {}

std::optional<BackendUser> AuthClient::currentUser() const {
  if (!m_session) return std::nullopt;
  return m_session->user;
}

QString AuthClient::storageKey() const {
  return QStringLiteral("session:") + m_transport->config().url;
}

// An entry of its own, so replacing or forgetting the session leaves a pending mailed link usable.
QString AuthClient::codeFlowKey() const {
  return storageKey() + QStringLiteral(":code-verifier");
}

qint64 AuthClient::nowSeconds() const {
  return Clock::nowUtc().toSecsSinceEpoch();
}

QCoro::Task<void> AuthClient::recoverSession() {
  QPointer<AuthClient> self(this);
  const std::optional<QString> stored = co_await load(storageKey());
  if (!self) co_return;
  if (stored) {
    const QJsonObject json = QJsonDocument::fromJson(stored->toUtf8()).object();
    // Text that is not a JSON object parses to an empty one, so it lacks a refresh token and is
    // ignored like a missing entry.
    if (!json.value(QStringLiteral("refresh_token")).toString().isEmpty()) m_session = BackendSession::fromStored(json);
  }
  if (m_session && nowSeconds() >= m_session->renewAt()) {
    try {
      co_await renew(m_session->accessToken);
    } catch (const BackendError& error) {
      qCWarning(lcBackend).noquote() << "[AuthClient]"
                                     << "the kept session was not renewed:" << error.message();
    }
    if (!self) co_return;
  }
  // Without a session this only cancels the timer. After a renewal that failed for a passing
  // reason the due time already lies in the past, so the timer tries again at once.
  scheduleRenewal();
  // Emitted with or without a session, so listeners must look at session(). When the server
  // refused the renewal for good, SignedOut has already been emitted before this.
  emit authStateChanged(AuthEvent::InitialSession);
}

QCoro::Task<BackendSession> AuthClient::signInWithPassword(QString email, QString password) {
  const QJsonObject credentials{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
  const QJsonObject json = co_await post(QStringLiteral("token"), QStringLiteral("grant_type=password"), credentials);
  const BackendSession session = BackendSession::fromJson(json, nowSeconds());
  co_await adopt(session, AuthEvent::SignedIn);
  co_return session;
}

QCoro::Task<BackendSession> AuthClient::signInWithRefreshToken(QString refreshToken) {
  QPointer<AuthClient> self(this);
  const QJsonObject body{{QStringLiteral("refresh_token"), refreshToken}};
  const QJsonObject json = co_await post(QStringLiteral("token"), QStringLiteral("grant_type=refresh_token"), body);
  if (!self) throw missingSession();
  const BackendSession session = BackendSession::fromJson(json, nowSeconds());
  co_await adopt(session, AuthEvent::SignedIn);
  co_return session;
}

QCoro::Task<SignUpResult> AuthClient::signUp(QString email, QString password, QJsonObject data, QString redirectTo) {
  // The verifier is stored before the request goes out, so it is already in place when the mailed
  // link is opened.
  const QString verifier = co_await startCodeFlow(false);
  QJsonObject body{
      {QStringLiteral("email"), email}, {QStringLiteral("password"), password}, {QStringLiteral("data"), data}};
  const QJsonObject json =
      co_await post(QStringLiteral("signup"), redirectQuery(redirectTo), withCodeChallenge(body, verifier));
  SignUpResult result;
  // With a session in the answer there is no link to wait for, so the code flow ends at once. With
  // only a user it stays pending for exchangeCodeForSession.
  if (!json.value(QStringLiteral("access_token")).toString().isEmpty()) {
    result.session = BackendSession::fromJson(json, nowSeconds());
    result.user = result.session->user;
    co_await endCodeFlow();
    co_await adopt(*result.session, AuthEvent::SignedIn);
  } else if (!json.value(QStringLiteral("id")).toString().isEmpty()) {
    result.user = BackendUser::fromJson(json);
  }
  co_return result;
}

QCoro::Task<void> AuthClient::resetPasswordForEmail(QString email, QString redirectTo) {
  // The recovery flag is kept beside the verifier; it later decides between PasswordRecovery and
  // SignedIn.
  const QString verifier = co_await startCodeFlow(true);
  const QJsonObject body = withCodeChallenge({{QStringLiteral("email"), email}}, verifier);
  co_await post(QStringLiteral("recover"), redirectQuery(redirectTo), body);
}

QCoro::Task<BackendSession> AuthClient::exchangeCodeForSession(QString authCode) {
  QPointer<AuthClient> self(this);
  // Memory comes first; the credential store is read only when this run started no flow, as after
  // a restart.
  std::optional<QString> flow = m_codeFlow;
  if (!flow) flow = co_await load(codeFlowKey());
  // A missing or unreadable flow becomes an empty object and so an empty verifier, which is
  // refused below without a request.
  const QJsonObject pending = flow ? QJsonDocument::fromJson(flow->toUtf8()).object() : QJsonObject();
  const QString verifier = pending.value(QStringLiteral("verifier")).toString();
  if (verifier.isEmpty())
    throw BackendError(QStringLiteral("This link was not requested from this device, or it was already used."),
                       QStringLiteral("code_verifier_missing"), 400);
  const QJsonObject exchange{{QStringLiteral("auth_code"), authCode}, {QStringLiteral("code_verifier"), verifier}};
  const QJsonObject json = co_await post(QStringLiteral("token"), QStringLiteral("grant_type=pkce"), exchange);
  if (!self) throw missingSession();
  const BackendSession session = BackendSession::fromJson(json, nowSeconds());
  // Ended only once the server has accepted the code: a failed exchange throws before this and
  // keeps the verifier for another try.
  co_await endCodeFlow();
  co_await adopt(
      session, pending.value(QStringLiteral("recovery")).toBool() ? AuthEvent::PasswordRecovery : AuthEvent::SignedIn);
  co_return session;
}

// Renews even when the token is not yet due. If another renewal finishes while this one waits for
// the lock, that result is returned and no second request is sent.
QCoro::Task<BackendSession> AuthClient::refreshSession() {
  if (!m_session) throw missingSession();
  co_await renew(m_session->accessToken);
  if (!m_session) throw missingSession();
  // A copy: QCoro moves from a non-const lvalue given to co_return, which would empty the kept session.
  co_return BackendSession(*m_session);
}

QCoro::Task<BackendUser> AuthClient::getUser() {
  const BackendCall call{"GET", QStringLiteral("/auth/v1/user")};
  const BackendReply reply = co_await authorizedSend(call);
  co_return BackendUser::fromJson(reply.json().toObject());
}

QCoro::Task<BackendUser> AuthClient::updateUser(QJsonObject attributes) {
  QPointer<AuthClient> self(this);
  const BackendCall call{
      "PUT", QStringLiteral("/auth/v1/user"), {}, QJsonDocument(attributes).toJson(QJsonDocument::Compact)};
  const BackendReply reply = co_await authorizedSend(call);
  const BackendUser user = BackendUser::fromJson(reply.json().toObject());
  // The session is read again after the wait, because authorizedSend may have renewed it; only the
  // user is replaced, so the new tokens stay. After a sign-out meanwhile, the user is returned but
  // nothing is adopted.
  if (self && m_session) {
    BackendSession session = *m_session;
    session.user = user;
    co_await adopt(session, AuthEvent::UserUpdated);
  }
  co_return user;
}

QCoro::Task<void> AuthClient::signOut() {
  QPointer<AuthClient> self(this);
  // No renewal runs while the session ends: a request refused once the server has ended the session would otherwise
  // renew it with a refresh token the server no longer knows, and report the session as ended by the server.
  const AsyncMutex::Guard guard = co_await m_renewLock.lock();
  if (!self) co_return;
  if (m_session) {
    BackendCall call{"POST", QStringLiteral("/auth/v1/logout"), QStringLiteral("scope=local")};
    // The token is taken directly, not through accessToken or authorizedSend: both may call renew,
    // which waits for the lock held here.
    call.bearer = m_session->accessToken.toUtf8();
    try {
      co_await m_transport->send(call);
    } catch (const BackendError& error) {
      qCInfo(lcBackend).noquote() << "[AuthClient]"
                                  << "the server did not confirm the sign-out:" << error.message();
    }
    if (!self) co_return;
  }
  // Also reached without a session, so SignedOut is emitted then too.
  co_await forget(AuthEvent::SignedOut);
}

QCoro::Task<QByteArray> AuthClient::accessToken() {
  QPointer<AuthClient> self(this);
  if (!m_session) co_return QByteArray();
  // With renewAt at 940 and expiresAt at 1000, a renewal that fails for a passing reason at 960
  // still yields the old token; at 1000 its error is thrown.
  if (nowSeconds() >= m_session->renewAt()) {
    std::optional<BackendError> failure;
    try {
      co_await renew(m_session->accessToken);
    } catch (const BackendError& error) {
      failure = error;
    }
    // The session may have ended during the wait; the renewal's own error is preferred, as it
    // tells why.
    if (!self || !m_session) throw failure.value_or(missingSession());
    // Not renewed while the token still holds: it serves until it expires, and the next request tries again.
    if (failure && nowSeconds() >= m_session->expiresAt) throw *failure;
  }
  co_return m_session->accessToken.toUtf8();
}

QCoro::Task<BackendReply> AuthClient::authorizedSend(BackendCall call) {
  QPointer<AuthClient> self(this);
  const QByteArray token = co_await accessToken();
  // Replaces whatever bearer the caller had set.
  call.bearer = token;
  try {
    co_return co_await m_transport->send(call);
  } catch (const BackendError& error) {
    // An anonymous request has no session to renew, so its refusal goes straight to the caller.
    if (token.isEmpty() || !isExpiredTokenRefusal(error)) throw;
    qCInfo(lcBackend).noquote() << "[AuthClient]"
                                << "the access token was refused as expired; renewing and sending again";
  }
  if (!self) throw missingSession();
  // Placed after the handler because C++ allows no co_await inside a catch block. It names the
  // token the refused request carried: if two requests sent with A are both refused, the first
  // renews to B, and the second finds B in place, returns from renew at once and resends with B.
  co_await renew(QString::fromUtf8(token));
  if (!self || !m_session) throw missingSession();
  call.bearer = m_session->accessToken.toUtf8();
  // Outside the try, so a second refusal reaches the caller and cannot start another round.
  co_return co_await m_transport->send(call);
}

// Goes to the transport directly and sets no bearer, so a refused sign-in or renewal never sets
// off a renewal itself. An answer that is not a JSON object comes back as an empty one.
QCoro::Task<QJsonObject> AuthClient::post(QString path, QString query, QJsonObject body) {
  BackendCall call{"POST", QStringLiteral("/auth/v1/") + path, query,
                   QJsonDocument(body).toJson(QJsonDocument::Compact)};
  call.addHeader("X-Supabase-Api-Version", "2024-01-01");
  const BackendReply reply = co_await m_transport->send(call);
  co_return reply.json().toObject();
}

QCoro::Task<void> AuthClient::renew(QString staleToken) {
  QPointer<AuthClient> self(this);
  // Held until adopt or forget has finished, its signal included, so whoever waits next sees the
  // final session.
  const AsyncMutex::Guard guard = co_await m_renewLock.lock();
  if (!self) throw missingSession();
  if (!m_session) throw missingSession();
  if (m_session->accessToken != staleToken) co_return;  // renewed while this one waited
  // Carries the error out of the handler, since forget has to be awaited and a catch block cannot
  // do that.
  std::optional<BackendError> failure;
  QJsonObject json;
  try {
    const QJsonObject body{{QStringLiteral("refresh_token"), m_session->refreshToken}};
    json = co_await post(QStringLiteral("token"), QStringLiteral("grant_type=refresh_token"), body);
  } catch (const BackendError& error) {
    failure = error;
  }
  if (!self) throw missingSession();
  if (failure) {
    // Only a refusal of the token is final; a busy or failing server is not.
    if (isFinalRenewalRefusal(*failure)) {
      qCWarning(lcBackend).noquote() << "[AuthClient]"
                                     << "the session ended: the server refused its renewal:" << failure->message();
      // Done before the throw, so callers that catch the error already find the session gone.
      co_await forget(AuthEvent::SignedOut);
    }
    throw *failure;
  }
  co_await adopt(BackendSession::fromJson(json, nowSeconds()), AuthEvent::TokenRefreshed);
}

QCoro::Task<void> AuthClient::renewOnTimer() {
  QPointer<AuthClient> self(this);
  if (!m_session) co_return;
  const quint64 timer = m_renewalTimer;
  try {
    co_await renew(m_session->accessToken);
  } catch (const BackendError& error) {
    qCInfo(lcBackend).noquote() << "[AuthClient]"
                                << "renewal failed, trying again later:" << error.message();
  }
  // Neither renewed nor ended meanwhile (either sets the timer anew): try again after a longer pause each time.
  if (!self || !m_session || m_renewalTimer != timer) co_return;
  // The count is read before it is raised, so the pauses run 30, 60, 120, 240 and 480 seconds; the
  // sixth would be 30 * 32 = 960 and is cut to 900. Stopping at five doublings also keeps the
  // shift in range however long the failures last.
  const int doublings = std::min(m_renewalFailures++, 5);
  scheduleRenewal(std::min(kRetryRenewal * (1 << doublings), kLongestRetry));
}

QCoro::Task<void> AuthClient::adopt(BackendSession session, AuthEvent event) {
  QPointer<AuthClient> self(this);
  // Session and timer are set before the first wait, so requests made while the store is writing
  // already use the new token. The event comes last, and also when storing failed.
  m_session = session;
  m_renewalFailures = 0;
  scheduleRenewal();
  co_await store(storageKey(), QString::fromUtf8(QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact)));
  if (self) emit authStateChanged(event);
}

QCoro::Task<void> AuthClient::forget(AuthEvent event) {
  QPointer<AuthClient> self(this);
  // Cleared before the wait, so requests started from here on go out as anonymous.
  m_session.reset();
  m_renewalFailures = 0;
  stopRenewal();
  co_await store(storageKey(), std::nullopt);
  if (self) emit authStateChanged(event);
}

void AuthClient::scheduleRenewal() {
  stopRenewal();
  if (!m_session) return;
  // A renewal time 20 seconds past gives -20000, raised to 0, so the timer fires without delay.
  const qint64 delay = std::clamp((m_session->renewAt() - nowSeconds()) * 1000, qint64(0), kLongestTimerMs);
  scheduleRenewal(std::chrono::milliseconds(delay));
}

void AuthClient::scheduleRenewal(std::chrono::milliseconds delay) {
  // A timer already started is not stopped; its callback compares the number it captured with the
  // current one and does nothing when they differ.
  const quint64 timer = ++m_renewalTimer;
  Clock::singleShot(delay, this, [this, timer] {
    if (m_renewalTimer == timer) detach(renewOnTimer(), lcBackend(), QStringLiteral("The session's renewal"));
  });
}

void AuthClient::stopRenewal() {
  ++m_renewalTimer;
}

QCoro::Task<QString> AuthClient::startCodeFlow(bool recovery) {
  const QString verifier = QString::fromLatin1(randomVerifier());
  // One flow is kept at a time: a later sign-up or reset overwrites the verifier, and with it the
  // flow of an earlier link.
  m_codeFlow = QString::fromUtf8(
      QJsonDocument(QJsonObject{{QStringLiteral("verifier"), verifier}, {QStringLiteral("recovery"), recovery}})
          .toJson(QJsonDocument::Compact));
  co_await store(codeFlowKey(), m_codeFlow);
  co_return verifier;
}

// Cleared in both places, as exchangeCodeForSession would otherwise load the used verifier from
// the store again.
QCoro::Task<void> AuthClient::endCodeFlow() {
  m_codeFlow.reset();
  co_await store(codeFlowKey(), std::nullopt);
}

// Only the SHA-256 hash of the verifier is sent now. The verifier itself follows with the code,
// and the server hashes it to check that both come from the same client.
QJsonObject AuthClient::withCodeChallenge(QJsonObject body, const QString& verifier) {
  body.insert(QStringLiteral("code_challenge"),
              QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
  body.insert(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
  return body;
}

QString AuthClient::redirectQuery(const QString& redirectTo) {
  // Encoded because an "&" or "#" inside the address would otherwise cut the query short; an empty
  // address leaves the parameter out.
  return redirectTo.isEmpty() ? QString() : QStringLiteral("redirect_to=") + RestEncoding::percent(redirectTo);
}

// No value removes the entry. The parameters are taken by value so that they live in the coroutine
// across its waits.
QCoro::Task<void> AuthClient::store(QString key, std::optional<QString> value) {
  if (!m_credentialsAnswer) co_return;
  QPointer<AuthClient> self(this);
  std::optional<QString> failure;
  try {
    if (value)
      co_await m_credentials->write(key, *value);
    else
      co_await m_credentials->remove(key);
  } catch (const CredentialStoreError& error) {
    failure = error.message();
  }
  // A store failure is not passed on: the sign-in, renewal or sign-out that led here goes on in
  // memory.
  if (failure && self) credentialStoreFailed(*failure);
}

QCoro::Task<std::optional<QString>> AuthClient::load(QString key) {
  if (!m_credentialsAnswer) co_return std::nullopt;
  QPointer<AuthClient> self(this);
  try {
    co_return co_await m_credentials->read(key);
  } catch (const CredentialStoreError& error) {
    if (self) credentialStoreFailed(error.message());
  }
  // Callers cannot tell an absent entry from a store that does not answer; both mean nothing was
  // kept.
  co_return std::nullopt;
}

void AuthClient::credentialStoreFailed(const QString& reason) {
  // Nothing sets this back, so after one failure store and load return at once for the rest of
  // this object's life.
  m_credentialsAnswer = false;
  qCWarning(lcBackend).noquote() << "[AuthClient]"
                                 << "no credential store answers (" + reason +
                                        "): the session is kept in memory only, so the user signs in again at the "
                                        "next start";
}
