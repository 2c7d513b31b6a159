#include "backend_client_fixture.h"

#include "await_task.h"

bool BackendClientFixture::start(const QStringList& env) {
  return backend.start(env);
}

SupabaseConfig BackendClientFixture::config() const {
  return SupabaseConfig::fromVariables({{QStringLiteral("SUPABASE_URL"), backend.url()},
                                        {QStringLiteral("SUPABASE_ANON_KEY"), QString::fromUtf8(backend.anonKey())}});
}

std::unique_ptr<BackendClient> BackendClientFixture::client(std::shared_ptr<CredentialStore> credentials) const {
  if (!credentials) credentials = std::make_shared<MemoryCredentialStore>();
  return std::make_unique<BackendClient>(config(), std::move(credentials));
}

std::unique_ptr<BackendClient> BackendClientFixture::ownerClient(const QString& email) {
  backend.signUp(email);
  auto owner = client();
  awaitTask(owner->auth()->signInWithPassword(email, QStringLiteral("secret-pass")));
  return owner;
}
