#pragma once

#include <QCoroTask>
#include <memory>

#include "app_export.h"
#include "platform/credential_store.h"
#include "services/backend/supabase_config.h"

class BackendClient;

// Sets up the process's backend client before any service is made.
class APP_EXPORT SupabaseService {
 public:
  // Makes the backend client from `config`, registers it permanently in the service locator and takes back the
  // session kept by the last run. Never fails: with an invalid configuration the client is still registered,
  // every backend call fails with the configuration error, and one log line says why.
  static QCoro::Task<void> init(SupabaseConfig config = SupabaseConfig::load(),
                                std::shared_ptr<CredentialStore> credentials = nullptr);
};
