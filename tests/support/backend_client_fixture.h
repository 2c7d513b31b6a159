#pragma once

#include <QJsonObject>
#include <QString>
#include <memory>

#include "local_backend_fixture.h"
#include "memory_credential_store.h"
#include "services/backend/backend_client.h"

// The real local backend for one test program and application clients of it.
class BackendClientFixture {
 public:
  // Starts the backend (`env` adds ZELMORA_BACKEND_* settings); false with backend.error() on failure.
  bool start(const QStringList& env = {});
  SupabaseConfig config() const;
  // A new client of the backend with its own credential store (in memory unless given).
  std::unique_ptr<BackendClient> client(std::shared_ptr<CredentialStore> credentials = nullptr) const;
  // A new client signed in as a fresh store owner with the given e-mail.
  std::unique_ptr<BackendClient> ownerClient(const QString& email);
  // A new client signed in as a fresh platform administrator with the given e-mail (the operator who publishes
  // releases); empty when the account could not be made one.
  std::unique_ptr<BackendClient> administratorClient(const QString& email);
  // A new client signed in as a fresh staff member of the owner's store, made by the owner with these permissions.
  std::unique_ptr<BackendClient> staffClient(BackendClient& owner, const QString& email,
                                             const QJsonObject& permissions = {});
  // A new client signed in as an existing account, as one more device of it.
  std::unique_ptr<BackendClient> signedIn(const QString& email);
  // A new client holding the account's session with an access token that the server already counts as expired,
  // while this device's clock says otherwise; its renewal token is the account's.
  std::unique_ptr<BackendClient> clientWithExpiredToken(const LocalBackendFixture::Account& account,
                                                        std::shared_ptr<MemoryCredentialStore> credentials = nullptr);

  LocalBackendFixture backend;
};
