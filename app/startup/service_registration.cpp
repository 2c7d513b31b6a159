/*
 * Wires the services together through factories given to the ServiceLocator. A factory looks up
 * the services its product needs, which builds those first, so one lookup can pull in a whole
 * chain and the factories must not look each other up in a circle. The BackendClient is not
 * registered here, yet many factories dereference it, so it has to be in place before the first
 * lookup. Values that change while the program runs, such as the signed-in store, are passed as
 * functions and read when called.
 */
#include "startup/service_registration.h"

#include <QCoreApplication>
#include <QPointer>

#include "core/service_locator.h"
#include "platform/build_package_information.h"
#include "platform/camera_feed.h"
#include "platform/camera_module.h"
#include "platform/desktop_url_launcher.h"
#include "platform/file_chooser.h"
#include "platform/file_sharing.h"
#include "platform/key_value_store.h"
#include "platform/keychain_credential_store.h"
#include "platform/printer_access.h"
#include "platform/system_device_authentication.h"
#include "platform/system_device_information.h"
#include "platform/system_host_resolver.h"
#include "presentation/dashboard/analytics/report_documents.h"
#include "presentation/finance/finance_documents.h"
#include "presentation/frame/link_opener.h"
#include "presentation/frame/navigator.h"
#include "presentation/people/accounts/customer_documents.h"
#include "presentation/people/lists/people_documents.h"
#include "presentation/purchases/printing/purchase_documents.h"
#include "services/auth/auth_service.h"
#include "services/backend/backend_client.h"
#include "services/backend/environment_file.h"
#include "services/backup/backup_service.h"
#include "services/biometric/biometric_service.h"
#include "services/devices/device_service.h"
#include "services/documents/pdf_service.h"
#include "services/localdb/local_db_service.h"
#include "services/network/network_service.h"
#include "services/printing/bluetooth_printer_service.h"
#include "services/printing/receipt_printer.h"
#include "services/realtime/realtime_service.h"
#include "services/remote/device_registry_service.h"
#include "services/remote/shared_settings_service.h"
#include "services/remote/stock_transfer_service.h"
#include "services/remote/store_reset_service.h"
#include "services/remote/warehouse_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"
#include "services/settings/support_links.h"
#include "services/settings/theme_service.h"
#include "services/sync/sync_service.h"
#include "services/updates/app_update_service.h"

namespace {

// The operating system's facilities, one of each for the whole process; the services built with them are children
// of the application object, which ends before these do.
SystemDeviceInformation& deviceInformation() {
  // A function-local static is created at the first call, which here comes from the DeviceService
  // factory, so registering the services does not create it.
  static SystemDeviceInformation information;
  return information;
}

SystemDeviceAuthentication& deviceAuthentication() {
  static SystemDeviceAuthentication authentication;
  return authentication;
}

BuildPackageInformation& packageInformation() {
  static BuildPackageInformation package;
  return package;
}

// One launcher serves both the update service and the link opener.
DesktopUrlLauncher& urlLauncher() {
  static DesktopUrlLauncher launcher;
  return launcher;
}

// Coroutines of their own rather than coroutine lambdas: their frames hold copies, not a closure that may go first.
QCoro::Task<void> loadMissingProfile(QPointer<AuthService> account) {
  // The reload runs only for a signed-in user whose profile is still empty; in the other cases the
  // task ends without a request. The pointer is tested before the single co_await and not used
  // after it, so no second test is needed.
  if (account && account->currentUser() && account->profile().isEmpty()) co_await account->refreshProfile();
}

QCoro::Task<void> exchangeSettings() {
  // The lookup is made at the time of the call, and with no settings service registered the task
  // completes without exchanging anything.
  if (auto* settings = ServiceLocator::findIfRegistered<SettingsService>()) co_await settings->exchangeWithStore();
}

// The signed-in store as the remote store's services ask for it.
RemoteCall::StoreId signedInStore() {
  // The account service is looked up once, while the asking service is being built; the returned
  // function keeps only a guarded pointer. It reads the id anew at each call, so a change of
  // account needs no rebuilding, and it yields an empty id once the account service is gone.
  const QPointer<AuthService> auth = ServiceLocator::find<AuthService>();
  return [auth] { return auth ? auth->activeUserId() : QString(); };
}

// The repository's writer: the signed-in account names the creator and the prefix, the device its prefix for an
// account without one.
WriterIdentity writerIdentity() {
  // Both services are looked up here, so they exist before the repository does. Creator, user
  // prefix and device prefix are read at each call, so a later sign-in or a newly given prefix is
  // picked up without a new repository.
  AuthService* auth = ServiceLocator::find<AuthService>();
  DeviceService* device = ServiceLocator::find<DeviceService>();
  return WriterIdentity{
      .creator =
          [auth] {
            return WriterIdentity::Creator{auth->currentUserId(), auth->currentUserName()};
          },
      .userPrefix = [auth] { return auth->currentInvoicePrefix(); },
      .devicePrefix = [device] { return device->devicePrefix(); },
  };
}

// The receipt printer is registered by a start-up step, after the documents may have been built.
ReceiptPrinter registeredReceiptPrinter() {
  // The lookup sits inside the function instead of in front of it, so a printer service registered
  // later is still found.
  return ReceiptPrinter([] { return ServiceLocator::findIfRegistered<BluetoothPrinterService>(); });
}

WarehouseFetcher fetchWarehouses() {
  // The service is found once, while the repository is being built; each call of the returned
  // function then starts a getWarehouses() on that same instance.
  WarehouseService* warehouses = ServiceLocator::find<WarehouseService>();
  return [warehouses] { return warehouses->getWarehouses(); };
}
}  // namespace

void registerDocumentServices() {
  QCoreApplication* application = QCoreApplication::instance();
  // The account, settings, navigator and currency services are looked up inside the factory, so
  // registering the documents first is fine as long as those four are registered by the first
  // lookup.
  ServiceLocator::lazyPut<PdfService>([application] {
    auto* documents = new PdfService(ServiceLocator::find<AuthService>(), ServiceLocator::find<SettingsService>(),
                                     ServiceLocator::find<Navigator>(), application);
    CurrencyService* currency = ServiceLocator::find<CurrencyService>();
    // The symbol is read whenever the function is called, so a changed currency needs no new
    // PdfService. The guarded pointer covers a currency service that has been destroyed: the
    // literal symbol is returned then.
    documents->setCurrencySource([currency = QPointer<CurrencyService>(currency)] {
      return currency ? currency->currencySymbol() : QStringLiteral("ج.م");
    });
    return documents;
  });
  // The documents classes below all dereference the one registered PdfService, so looking up any
  // of them builds it if needed. Purchases, customers and finance also take a receipt printer;
  // people and reports do not.
  ServiceLocator::lazyPut<PrintedPurchaseDocuments>([application] {
    return new PrintedPurchaseDocuments(*ServiceLocator::find<PdfService>(), registeredReceiptPrinter(),
                                        ServiceLocator::find<FileSharing>(), application);
  });
  ServiceLocator::lazyPut<PrintedCustomerDocuments>([application] {
    return new PrintedCustomerDocuments(*ServiceLocator::find<PdfService>(), registeredReceiptPrinter(), application);
  });
  ServiceLocator::lazyPut<PrintedPeopleDocuments>(
      [application] { return new PrintedPeopleDocuments(*ServiceLocator::find<PdfService>(), application); });
  ServiceLocator::lazyPut<PrintedFinanceDocuments>([application] {
    return new PrintedFinanceDocuments(*ServiceLocator::find<PdfService>(), registeredReceiptPrinter(), application);
  });
  ServiceLocator::lazyPut<PrintedReportDocuments>(
      [application] { return new PrintedReportDocuments(*ServiceLocator::find<PdfService>(), application); });
}

namespace {

// The device's own store, the account and its settings.
void registerAccountServices(QObject* application) {
  ServiceLocator::lazyPut<KeyValueStore>(
      [application] { return new KeyValueStore(KeyValueStore::defaultFilePath(), application); });
  // The locator is given what init() returns, so a lookup gets the database service only after its
  // initialisation has run.
  ServiceLocator::lazyPut<LocalDbService>(
      [application] { return (new LocalDbService(AppDatabase::defaultFilePath(), application))->init(); });
  ServiceLocator::lazyPut<NetworkService>([application] {
    // The host and the resolver of the reachability check come from the backend's configuration,
    // so the BackendClient has to be registered before the first lookup of this service.
    const SupabaseConfig& config = ServiceLocator::find<BackendClient>()->config();
    return new NetworkService(std::make_unique<SystemHostResolver>(), config.reachabilityHost,
                              config.reachabilityResolver, application);
  });
  // Looking up the account builds the key-value store and the local database first. None of those
  // factories looks for the account in turn, which lets most other services depend on it.
  ServiceLocator::lazyPut<AuthService>([application] {
    return new AuthService(*ServiceLocator::find<BackendClient>(), ServiceLocator::find<KeyValueStore>(),
                           std::make_shared<KeychainCredentialStore>(), ServiceLocator::find<LocalDbService>(),
                           application);
  });
  // The maker's support addresses from the same `.env` as the backend's; none configured, none shown.
  ServiceLocator::lazyPut<SupportLinks>([application] {
    // The backend is optional here. Without it, or with an empty source path, no file is read;
    // `variables` is then empty, and so is the hash that fromVariables gets. A file that yields no
    // variables ends the same way.
    auto* backend = ServiceLocator::findIfRegistered<BackendClient>();
    const QString path = backend ? backend->config().sourcePath : QString();
    const auto variables = path.isEmpty() ? std::nullopt : EnvironmentFile::read(path);
    return new SupportLinks(SupportLinks::fromVariables(variables.value_or(QHash<QString, QString>())), application);
  });
  // signedInStore() runs inside the factory, so the account service is built before this one. The
  // same holds for the two services that follow.
  ServiceLocator::lazyPut<DeviceRegistryService>([application] {
    return new DeviceRegistryService(ServiceLocator::find<BackendClient>(), signedInStore(), application);
  });
  ServiceLocator::lazyPut<SharedSettingsService>([application] {
    return new SharedSettingsService(ServiceLocator::find<BackendClient>(), signedInStore(), application);
  });
  ServiceLocator::lazyPut<StoreResetService>([application] {
    return new StoreResetService(ServiceLocator::find<BackendClient>(), signedInStore(), application);
  });
  // The device service needs the account and the device registry, and the registry's factory needs
  // the account as well. The chain ends there, because the account factory asks for neither the
  // device service nor the registry. As with the database, init() has run before the locator gets
  // the instance.
  ServiceLocator::lazyPut<DeviceService>([application] {
    return (new DeviceService(deviceInformation(), *ServiceLocator::find<KeyValueStore>(),
                              *ServiceLocator::find<AuthService>(), *ServiceLocator::find<DeviceRegistryService>(),
                              application))
        ->init();
  });
  // The settings take the local key-value store, the shared settings on the backend and the
  // account by dereferenced lookup, so all three must be registered.
  ServiceLocator::lazyPut<SettingsService>([application] {
    return new SettingsService(*ServiceLocator::find<KeyValueStore>(), *ServiceLocator::find<SharedSettingsService>(),
                               *ServiceLocator::find<AuthService>(), application);
  });
  // Theme and currency need nothing but the key-value store, so they can be looked up without
  // building the account or the backend.
  ServiceLocator::lazyPut<ThemeService>(
      [application] { return new ThemeService(*ServiceLocator::find<KeyValueStore>(), application); });
  ServiceLocator::lazyPut<CurrencyService>(
      [application] { return new CurrencyService(*ServiceLocator::find<KeyValueStore>(), application); });
  ServiceLocator::lazyPut<BiometricService>([application] {
    // This service gets a credential store object of its own, separate from the one handed to the
    // account service; both are of the same class.
    return new BiometricService(deviceAuthentication(), std::make_shared<KeychainCredentialStore>(),
                                *ServiceLocator::find<BackendClient>()->auth(), application);
  });
  // The backend and the key-value store are required and dereferenced, while the network service
  // is passed as a pointer that is null when none is registered.
  ServiceLocator::lazyPut<AppUpdateService>([application] {
    return new AppUpdateService(*ServiceLocator::find<BackendClient>(), *ServiceLocator::find<KeyValueStore>(),
                                packageInformation(), urlLauncher(), ServiceLocator::findIfRegistered<NetworkService>(),
                                application);
  });
}

// The shop's records: the local store's repository, the warehouses, sync, backup and the realtime feed.
void registerStoreServices(QObject* application) {
  // The warehouse service gets the signed-in store as a function and the local database as a
  // pointer. The repository's warehouse fetcher calls this same instance.
  ServiceLocator::lazyPut<WarehouseService>([application] {
    return new WarehouseService(ServiceLocator::find<BackendClient>(), signedInStore(),
                                ServiceLocator::find<LocalDbService>(), application);
  });
  ServiceLocator::lazyPut<StockTransferService>([application] {
    return new StockTransferService(ServiceLocator::find<BackendClient>(), ServiceLocator::find<LocalDbService>(),
                                    application);
  });
  // Building sync also builds the realtime service, the network service and the account. The
  // realtime factory must therefore not look up SyncService, or the two would wait on each other.
  ServiceLocator::lazyPut<SyncService>([application] {
    auto* sync = new SyncService(*ServiceLocator::find<LocalDbService>(), *ServiceLocator::find<BackendClient>(),
                                 storeAccountOf(*ServiceLocator::find<AuthService>()),
                                 *ServiceLocator::find<NetworkService>(), *ServiceLocator::find<KeyValueStore>(),
                                 ServiceLocator::find<RealtimeService>(), syncHooksOfRegisteredServices(), application);
    // Pulled rows of the whole cache ask the repository's start-up repairs to run again.
    QObject::connect(sync, &SyncService::cacheReplaced, application, [] {
      if (auto* repository = ServiceLocator::findIfRegistered<LocalRepository>()) repository->resetMaintenanceFlags();
    });
    return sync;
  });
  // The two helper calls look up the account, device and warehouse services, so the first lookup
  // of the repository builds these along with the local database.
  ServiceLocator::lazyPut<LocalRepository>([application] {
    return new LocalRepository(*ServiceLocator::find<LocalDbService>(), writerIdentity(), fetchWarehouses(),
                               application);
  });
  // Backup sits at the end of the chain: it needs the repository, sync, settings and the file
  // services, and no factory in this group looks up BackupService.
  ServiceLocator::lazyPut<BackupService>([application] {
    return new BackupService(*ServiceLocator::find<LocalDbService>(), *ServiceLocator::find<LocalRepository>(),
                             *ServiceLocator::find<AuthService>(), ServiceLocator::find<SyncService>(),
                             ServiceLocator::find<SettingsService>(),
                             BackupPlatform{ServiceLocator::find<FileChooser>(), ServiceLocator::find<FileSharing>(),
                                            ServiceLocator::find<Navigator>()},
                             application);
  });
  // The feed gets a StoreAccount of its own, but it reads the same account service as the one
  // given to sync, so both see the same store at any moment.
  ServiceLocator::lazyPut<RealtimeService>([application] {
    return new RealtimeService(*ServiceLocator::find<BackendClient>(),
                               storeAccountOf(*ServiceLocator::find<AuthService>()),
                               ServiceLocator::find<NetworkService>(), application);
  });
}

// What the system around the application offers: links, the camera, printers and files.
void registerPlatformServices(QObject* application) {
  // The platform objects look up no other service, so they can be built in any order.
  ServiceLocator::lazyPut<LinkOpener>([application] { return new LinkOpener(urlLauncher(), application); });
  ServiceLocator::lazyPut<CameraFeed>([application] { return systemCameraFeed(application); });
  ServiceLocator::lazyPut<PrinterAccess>([application] { return new PrinterAccess(application); });
  ServiceLocator::lazyPut<FileSharing>([application] { return new FileSharing(application); });
  ServiceLocator::lazyPut<FileChooser>([application] { return new FileChooser(application); });
}

}  // namespace

void registerServices() {
  // The QCoreApplication object has to exist by now: instance() returns null before that, and
  // every factory would then capture a null owner.
  QObject* application = QCoreApplication::instance();
  // The order of the four groups does not matter, because nothing is built until a lookup. What
  // matters is that all four have run before the first one.
  registerAccountServices(application);
  registerStoreServices(application);
  registerPlatformServices(application);
  registerDocumentServices();
}

StoreAccount storeAccountOf(AuthService& auth) {
  // The functions share a guarded pointer, so a StoreAccount may outlive `auth`. Once it is gone,
  // both ids are empty, both flags are false and loading the profile does nothing. A signed-out
  // account without a user id also gives an empty string.
  const QPointer<AuthService> account(&auth);
  return StoreAccount{
      .storeId = [account] { return account ? account->activeUserId() : QString(); },
      .accountId = [account] { return account ? account->currentUserId().value_or(QString()) : QString(); },
      .isSignedIn = [account] { return account && account->isLoggedIn(); },
      .isAdministrator = [account] { return account && account->isAdmin(); },
      .loadMissingProfile = [account] { return loadMissingProfile(account); },
  };
}

// The hooks capture nothing and look up their service at each call, so they hold no pointer that
// could go stale. With no update service registered, the running version is an empty string.
SyncHooks syncHooksOfRegisteredServices() {
  return SyncHooks{
      .exchangeSettings = [] { return exchangeSettings(); },
      .runningVersion =
          [] {
            auto* updates = ServiceLocator::findIfRegistered<AppUpdateService>();
            return updates ? updates->currentVersion() : QString();
          },
  };
}
