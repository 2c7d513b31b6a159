/*
 * Starts the local backend and hands out clients in different states: without a session, signed in
 * as owner, administrator or staff, or with a kept session whose token has expired. They are all
 * built by client() from the running backend's address and key, so start() has to succeed first.
 * signedIn() uses one fixed password, which the accounts must have been created with. The caller
 * owns each client returned.
 */
#include "backend_client_fixture.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include "await_task.h"

bool BackendClientFixture::start(const QStringList& env) {
  return backend.start(env);
}

SupabaseConfig BackendClientFixture::config() const {
  return SupabaseConfig::fromVariables({{QStringLiteral("SUPABASE_URL"), backend.url()},
                                        {QStringLiteral("SUPABASE_ANON_KEY"), QString::fromUtf8(backend.anonKey())}});
}

std::unique_ptr<BackendClient> BackendClientFixture::client(std::shared_ptr<CredentialStore> credentials) const {
  // Each client without given credentials gets a store of its own, so two of them do not share a
  // session.
  if (!credentials) credentials = std::make_shared<MemoryCredentialStore>();
  return std::make_unique<BackendClient>(config(), std::move(credentials));
}

std::unique_ptr<BackendClient> BackendClientFixture::ownerClient(const QString& email) {
  backend.signUp(email);
  return signedIn(email);
}

std::unique_ptr<BackendClient> BackendClientFixture::administratorClient(const QString& email) {
  backend.signUp(email);
  // The role is given before the sign-in, so the session starts with it. A refusal gives a null
  // client, which the caller has to check.
  if (!backend.makeAdmin(email)) return nullptr;
  return signedIn(email);
}

std::unique_ptr<BackendClient> BackendClientFixture::staffClient(BackendClient& owner, const QString& email,
                                                                 const QJsonObject& permissions) {
  // Runs on the owner's session, so the owner must be signed in: currentUser() is dereferenced. If
  // the call fails, awaitTask() rethrows and no sign-in is tried.
  awaitTask(owner.rpc(QStringLiteral("create_staff_user"), {{"staff_email", email},
                                                            {"staff_password", "secret-pass"},
                                                            {"staff_permissions", permissions},
                                                            {"staff_owner_id", owner.auth()->currentUser()->id},
                                                            {"staff_full_name", "ليلى"}}));
  return signedIn(email);
}

std::unique_ptr<BackendClient> BackendClientFixture::signedIn(const QString& email) {
  auto device = client();
  awaitTask(device->auth()->signInWithPassword(email, QStringLiteral("secret-pass")));
  return device;
}

// Builds a session whose two expiry times disagree. With now at 10000 the token ends at 9800,
// while the kept entry says 13600, so a client going by the entry sees an hour left and sends a
// token that has already run out. The refresh token is the account's own.
std::unique_ptr<BackendClient> BackendClientFixture::clientWithExpiredToken(
    const LocalBackendFixture::Account& account, std::shared_ptr<MemoryCredentialStore> credentials) {
  if (!credentials) credentials = std::make_shared<MemoryCredentialStore>();
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const QByteArray expired = backend.signToken({{"sub", account.id},
                                                {"role", "authenticated"},
                                                {"aud", "authenticated"},
                                                {"iat", now - 400},
                                                {"exp", now - 200}});
  // Built before the entry is written because the storage key comes from the client. The
  // credentials are copied, not moved, as they are still needed below.
  auto signedIn = client(credentials);
  const QJsonObject kept{{"access_token", QString::fromUtf8(expired)},
                         {"refresh_token", account.refreshToken},
                         {"expires_at", now + 3600},
                         {"expires_in", 3600},
                         {"user", QJsonObject{{"id", account.id}, {"email", account.email}}}};
  // Must be in the store before recoverSession() looks for a kept session.
  credentials->entries.insert(signedIn->auth()->storageKey(), QString::fromUtf8(QJsonDocument(kept).toJson()));
  awaitTask(signedIn->auth()->recoverSession());
  return signedIn;
}
