/*
 * Creates the backend client, registers it in the service locator and, given a usable
 * configuration, waits for the previous session to be recovered. Registration comes before the
 * first suspension, so the client can already be found while recovery runs.
 */
#include "services/backend/supabase_service.h"

#include <QCoreApplication>

#include "core/logging.h"
#include "core/service_locator.h"
#include "platform/keychain_credential_store.h"
#include "services/backend/backend_client.h"

QCoro::Task<void> SupabaseService::init(SupabaseConfig config, std::shared_ptr<CredentialStore> credentials) {
  if (!credentials) credentials = std::make_shared<KeychainCredentialStore>();
  if (config.isValid())
    qCInfo(lcBackend).noquote() << "[SupabaseService]"
                                << "backend" << config.url << "from" << config.sourcePath;
  else
    qCWarning(lcBackend).noquote() << "[SupabaseService]"
                                   << "no usable backend configuration; the program works offline:"
                                   << (config.sourcePath.isEmpty() ? QStringLiteral("no .env found")
                                                                   : config.sourcePath);
  // Read now because the next statement moves `config` away.
  const bool usable = config.isValid();
  BackendClient* client =
      ServiceLocator::put(new BackendClient(std::move(config), std::move(credentials), QCoreApplication::instance()));
  // With an invalid configuration there is no backend to ask, so recovery is skipped.
  if (usable) co_await client->auth()->recoverSession();
}
