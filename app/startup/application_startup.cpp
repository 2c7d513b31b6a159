#include "startup/application_startup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickWindow>

#include "core/detach.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "platform/file_sharing.h"
#include "platform/printer_access.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/startup_state.h"
#include "presentation/frame/zelmora_app.h"
#include "presentation/updates/update_prompter.h"
#include "services/auth/auth_service.h"
#include "services/backup/backup_service.h"
#include "services/biometric/biometric_service.h"
#include "services/devices/device_service.h"
#include "services/localdb/local_db_service.h"
#include "services/network/network_service.h"
#include "services/printing/bluetooth_printer_service.h"
#include "services/realtime/realtime_service.h"
#include "services/remote/device_registry_service.h"
#include "services/remote/shared_settings_service.h"
#include "services/remote/stock_transfer_service.h"
#include "services/remote/store_reset_service.h"
#include "services/remote/warehouse_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"
#include "services/settings/theme_service.h"
#include "services/sync/sync_service.h"
#include "services/updates/app_update_service.h"
#include "startup/app_restart.h"
#include "startup/screen_controllers.h"
#include "startup/service_registration.h"
#include "startup/session_steps.h"

namespace {

template <typename... Services>
void build() {
  (ServiceLocator::find<Services>(), ...);
}

template <typename T>
T* registeredInstance() {
  return ServiceLocator::find<T>();
}

template <typename T>
QCoro::Task<T*> initRegistered() {
  co_return ServiceLocator::find<T>();
}

QCoro::Task<SettingsService*> loadSettings() {
  SettingsService* settings = ServiceLocator::find<SettingsService>();
  co_await settings->init();
  co_return settings;
}

// The kept session taken back. A store this device has pulled before opens from its own rows while its first pull
// goes on in the background; the first pull of a store never pulled here counts against this step's budget.
QCoro::Task<AuthService*> authenticate() {
  AuthService* auth = ServiceLocator::find<AuthService>();
  co_await auth->init();
  if (!ServiceLocator::find<SyncService>()->hasPulledStore(auth->activeUserId()))
    co_await ServiceLocator::find<SessionSteps>()->signedInStepsFinished();
  co_return auth;
}

BluetoothPrinterService* newPrinterService() {
  return new BluetoothPrinterService(ServiceLocator::find<SettingsService>(), ServiceLocator::find<PrinterAccess>(),
                                     ServiceLocator::find<FileSharing>(), ServiceLocator::find<Navigator>(),
                                     QCoreApplication::instance());
}

QCoro::Task<BluetoothPrinterService*> initPrinterService() {
  co_return ServiceLocator::put(newPrinterService());
}

// The lists the first screens read from the store's memory copies (the dashboard's products, persons and expenses,
// the point of sale's warehouse stocks), loaded while the splash stays its last seconds: those screens then open on
// copies already made instead of loading the tables of a large store themselves.
QCoro::Task<void> loadFirstScreensLists() {
  LocalRepository* repository = ServiceLocator::find<LocalRepository>();
  co_await repository->getProducts();
  co_await repository->getPersons();
  co_await repository->getExpenses();
  co_await repository->getAllWarehouseStocks();
}

// The backup service built at start-up, not at its first use, so that the export files a crash left behind go at
// the next sign-out; and the first screens' lists started, not awaited: the splash's end waits for none of them.
QCoro::Task<void> prepare() {
  ServiceLocator::find<BackupService>();
  detach(loadFirstScreensLists(), lcStartup(), QStringLiteral("Loading the first screens' lists"));
  co_return;
}

// What the store's services tell the user wherever the user is, as snackbars.
void showStoreNotices(Navigator* navigator) {
  // The backend's refusal of a setting comes with a sync cycle, whatever screen is open.
  QObject::connect(ServiceLocator::find<SettingsService>(), &SettingsService::changeRefused, navigator,
                   [navigator](const QString& message) {
                     navigator->showSnackbar(SnackbarRequest{.title = QStringLiteral("غير مسموح"),
                                                             .message = message,
                                                             .tone = SnackbarRequest::Tone::Warning,
                                                             .durationMs = 5000});
                   });
  // A reset made on another device of the store took the groups it erased from this one, with their unsent work.
  QObject::connect(
      ServiceLocator::find<SyncService>(), &SyncService::storeResetApplied, navigator, [navigator](qint64 dropped) {
        const QString message = dropped == 0 ? QStringLiteral("مُسحت من هذا الجهاز البيانات التي صفّرها مالك المتجر")
                                             : QStringLiteral(
                                                   "مُسحت من هذا الجهاز البيانات التي صفّرها مالك المتجر، ومعها "
                                                   "%1 عملية منها لم تكن قد أُرسلت")
                                                   .arg(dropped);
        navigator->showSnackbar(SnackbarRequest{.title = QStringLiteral("تم تصفير بيانات المتجر"),
                                                .message = message,
                                                .tone = SnackbarRequest::Tone::Warning,
                                                .durationMs = 6000});
      });
}

}  // namespace

void startServices() {
  QCoreApplication* application = QCoreApplication::instance();
  Navigator* navigator = ServiceLocator::put(new Navigator(application));
  registerServices();
  build<LocalDbService, NetworkService, WarehouseService, StockTransferService, DeviceRegistryService,
        SharedSettingsService, StoreResetService, SyncService, LocalRepository, DeviceService, AuthService,
        CurrencyService, ThemeService, SettingsService, BiometricService, AppUpdateService, RealtimeService>();
  ServiceLocator::put(new UpdatePrompter(*ServiceLocator::find<AppUpdateService>(), *navigator, application));
  showStoreNotices(navigator);
  registerScreenControllers();

  AuthService* auth = ServiceLocator::find<AuthService>();
  ServiceLocator::put(new SessionSteps(*auth, *ServiceLocator::find<SyncService>(),
                                       *ServiceLocator::find<RealtimeService>(), *ServiceLocator::find<DeviceService>(),
                                       application));
  auto* app = ServiceLocator::put(new ZelmoraApp(
      sessionExits(
          navigator, [auth] { return auth->logout(); }, [auth] { return auth->logoutKeepingLocalData(); }),
      application));
  app->watch(auth, ServiceLocator::find<SettingsService>(), ServiceLocator::find<ThemeService>());
}

QList<StartupStep> startupSteps() {
  // The first three fall back to the instance already registered, in whatever state its initialisation reached.
  return {
      initService<SettingsService>(QStringLiteral("تهيئة الإعدادات..."), loadSettings,
                                   registeredInstance<SettingsService>),
      initService<DeviceService>(QStringLiteral("التحقق من الجهاز..."), initRegistered<DeviceService>,
                                 registeredInstance<DeviceService>),
      initService<AuthService>(QStringLiteral("التحقق من الهوية..."), authenticate, registeredInstance<AuthService>),
      StartupStep{StartupState::kPreparing, prepare, {}},
      initService<BluetoothPrinterService>(QStringLiteral("إعداد الطابعة..."), initPrinterService, newPrinterService),
  };
}

void initializeServicesAfterFirstFrame(QQuickWindow* window, QList<StartupStep> steps) {
  // Frames are swapped on the render thread, which may be another one: the first swap is seen there, when it happens,
  // since the splash's minimum counts from it, and the steps then run on this thread, as soon as it is free. The
  // connection ends at the first emission, so the steps run once.
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [window, steps] {
        QElapsedTimer sinceSwap;
        sinceSwap.start();
        QMetaObject::invokeMethod(
            window,
            [steps, sinceSwap] {
              detach(initializeServices(steps, Clock::now().addMSecs(-sinceSwap.elapsed())), lcStartup(),
                     QStringLiteral("Start-up"));
            },
            Qt::QueuedConnection);
      },
      static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}
