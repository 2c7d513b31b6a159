/*
 * Plays the server's side of a sign-in in memory, so that an AuthService can run its login,
 * profile and sign-out paths without a backend. TestAccount fills the gateway's user and profile
 * first and then calls the service, which comes back to the gateway for the session and the row.
 */
#include "test_account.h"

#include <QtTest>

#include "await_task.h"
#include "core/errors.h"
#include "memory_credential_store.h"
#include "services/backend/auth_client.h"

namespace {

// Far enough ahead that the session never counts as expired in a test.
constexpr qint64 kExpiresAt = 4102444800;  // 2100-01-01

// Ownership goes to the caller while `kept` retains a plain pointer, valid as long as the
// gateway's owner lives.
std::unique_ptr<TestSessionGateway> newGateway(TestSessionGateway** kept) {
  auto gateway = std::make_unique<TestSessionGateway>();
  *kept = gateway.get();
  return gateway;
}

}  // namespace

QCoro::Task<BackendSession> TestSessionGateway::signInWithPassword(QString, QString) {
  return start();
}

QCoro::Task<BackendSession> TestSessionGateway::signInWithRefreshToken(QString) {
  return start();
}

QCoro::Task<BackendSession> TestSessionGateway::start() {
  // Thrown inside the coroutine, so the refusal reaches whoever awaits the sign-in.
  if (!user)
    throw BackendError(QStringLiteral("Invalid login credentials"), QStringLiteral("invalid_credentials"), 400);
  m_session = BackendSession{QStringLiteral("access"), QStringLiteral("renewal"), kExpiresAt, 3600, *user};
  co_return *m_session;
}

QCoro::Task<void> TestSessionGateway::renew() {
  co_return;
}

QCoro::Task<void> TestSessionGateway::signOut() {
  m_session.reset();
  co_return;
}

QCoro::Task<QJsonObject> TestSessionGateway::loadProfile(BackendUser) {
  co_return QJsonObject(profile);
}

void TestSessionGateway::follow(QObject* context, std::function<void(AuthEvent)> handler) {
  m_context = context;
  m_handler = std::move(handler);
}

void TestSessionGateway::endSession() {
  // Cleared before the follower is told, so a handler that asks for the session finds none.
  m_session.reset();
  // m_context turns null when the follower is destroyed, and its handler is then not called.
  if (m_context && m_handler) m_handler(AuthEvent::SignedOut);
}

// `gateway` has to stay declared before `auth`: its null initializer would otherwise run after
// newGateway had set it.
TestAccount::TestAccount(KeyValueStore* preferences, LocalDbService* localDb)
    : backend(SupabaseConfig::load({}), std::make_shared<MemoryCredentialStore>()),
      auth(newGateway(&gateway), backend, preferences, nullptr, localDb) {
  awaitTask(auth.init());
}

UnconfiguredAccount::UnconfiguredAccount()
    : backend(SupabaseConfig::load({}), std::make_shared<MemoryCredentialStore>()),
      auth(backend, nullptr, nullptr, nullptr) {}

void TestAccount::signIn(const BackendUser& user, const QJsonObject& profile) {
  gateway->user = user;
  gateway->profile = profile;
  const std::optional<QString> refusal = awaitTask(auth.login(user.email, QStringLiteral("password")));
  QVERIFY2(!refusal, qPrintable(refusal.value_or(QString())));
}

void TestAccount::setProfile(const QJsonObject& profile) {
  gateway->profile = profile;
  awaitTask(auth.refreshProfile());
}

void TestAccount::signOut() {
  gateway->endSession();
  QTRY_VERIFY(!auth.currentUser() && !auth.isLoggedIn());
}
