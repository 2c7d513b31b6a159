/*
 * Registers one factory per service, so the calls here build nothing themselves and a service's
 * dependencies are looked up only when its factory runs.
 */
#include "services/service_registration.h"

#include <QCoreApplication>

#include "core/service_locator.h"
#include "services/auth/auth_service.h"
#include "services/backend/backend_client.h"
#include "services/backend/database_service.h"
#include "services/devices/device_service.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/settings_service.h"
#include "services/sync/sync_service.h"

void registerServices() {
  // The factories capture this pointer by value, so the application object has to exist before
  // this call; otherwise each service would get a null parent.
  QCoreApplication* application = QCoreApplication::instance();
  // The factory hands over what init() returns, so the database service goes through init() before
  // any other service receives it.
  ServiceLocator::lazyPut<LocalDbService>(
      [application] { return (new LocalDbService(AppDatabase::defaultFilePath(), application))->init(); });
  ServiceLocator::lazyPut<AuthService>([application] { return new AuthService(application); });
  ServiceLocator::lazyPut<DeviceService>([application] { return new DeviceService(application); });
  ServiceLocator::lazyPut<SettingsService>([application] { return new SettingsService(application); });
  // The BackendClient is not registered here, so it must be in place before the first lookup of
  // this service or the sync service.
  ServiceLocator::lazyPut<DatabaseService>([application] {
    return new DatabaseService(ServiceLocator::find<BackendClient>(), ServiceLocator::find<AuthService>(),
                               ServiceLocator::find<LocalDbService>(), application);
  });
  ServiceLocator::lazyPut<SyncService>([application] {
    return new SyncService(*ServiceLocator::find<LocalDbService>(), *ServiceLocator::find<BackendClient>(),
                           *ServiceLocator::find<AuthService>(), application);
  });
  // The first lookup can build a whole chain: this factory asks for the DatabaseService, whose own
  // factory asks for the backend client, authentication and local database.
  ServiceLocator::lazyPut<LocalRepository>([application] {
    return new LocalRepository(*ServiceLocator::find<LocalDbService>(), *ServiceLocator::find<AuthService>(),
                               *ServiceLocator::find<DeviceService>(), *ServiceLocator::find<DatabaseService>(),
                               application);
  });
}
