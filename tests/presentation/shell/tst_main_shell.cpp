#include <QDir>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include "await_task.h"
#include "core/service_locator.h"
#include "fake_host_resolver.h"
#include "memory_credential_store.h"
#include "platform/key_value_store.h"
#include "presentation/frame/root_window.h"
#include "presentation/frame/zelmora_app.h"
#include "presentation/shell/notifications_controller.h"
#include "root_window_fixture.h"
#include "services/auth/auth_service.h"
#include "services/backend/backend_client.h"
#include "services/localdb/sync_operations.h"
#include "services/network/network_service.h"
#include "services/settings/theme_service.h"
#include "services/sync/sync_service.h"
#include "startup/screen_controllers.h"
#include "startup/service_registration.h"
#include "temporary_store.h"

// What the shell's Qt Quick tests reach beyond the screen: the unread count the notifications will set, and the
// theme service the toggle switches.
class ShellTestHooks : public QObject {
  Q_OBJECT

 public:
  Q_INVOKABLE void setUnreadCount(int count) { ServiceLocator::find<NotificationsController>()->setUnreadCount(count); }
  Q_INVOKABLE bool themeServiceIsDark() const { return ServiceLocator::find<ThemeService>()->isDarkMode(); }
};

// Runs the main view's Qt Quick tests (shell/tst_main_shell.qml) with the screen controllers registered, a
// preferences file of its own and the theme service over it, and a sync engine over a store of its own with two
// operations waiting (no backend is configured, so they stay).
class ShellSetup : public QObject {
  Q_OBJECT

 public slots:
  void applicationAvailable() {
    RootWindowFixture::keepGlDriverLoaded();
    prepareAppearance();
    // The QML tests save their pictures here.
    QDir().mkpath(QStringLiteral("screenshots"));
    m_preferences = ServiceLocator::put(new KeyValueStore(m_folder.filePath("preferences.ini"), this));
    ServiceLocator::put(new ThemeService(*m_preferences, this));
    registerScreenControllers();
    m_store = std::make_unique<TemporaryStore>();
    m_client = std::make_unique<BackendClient>(SupabaseConfig::load({}), std::make_shared<MemoryCredentialStore>());
    m_auth = std::make_unique<AuthService>(*m_client, nullptr, nullptr, m_store->service.get());
    m_network = std::make_unique<NetworkService>(std::make_unique<FakeHostResolver>(), QStringLiteral("backend.test"),
                                                 QStringLiteral("resolver.test"));
    m_sync = std::make_unique<SyncService>(*m_store->service, *m_client, storeAccountOf(*m_auth), *m_network,
                                           *m_preferences);
    for (const char* id : {"s1", "s2"})
      awaitTask(m_store->service->enqueueOperation("sales", SyncOperation::kUpsert, id, {{"id", id}}));
    ServiceLocator::put(m_sync.get())->onInit();
  }
  void cleanupTestCase() {
    m_sync.reset();
    m_network.reset();
    m_auth.reset();
    m_client.reset();
    m_store.reset();
  }
  void qmlEngineAvailable(QQmlEngine* engine) {
    prepareEngine(*engine);
    qmlRegisterSingletonInstance("ShellTest", 1, 0, "ShellHooks", &m_hooks);
  }

 private:
  QTemporaryDir m_folder;
  KeyValueStore* m_preferences = nullptr;
  // Made once the application exists.
  std::unique_ptr<TemporaryStore> m_store;
  std::unique_ptr<BackendClient> m_client;
  std::unique_ptr<AuthService> m_auth;
  std::unique_ptr<NetworkService> m_network;
  std::unique_ptr<SyncService> m_sync;
  ShellTestHooks m_hooks;
};

QUICK_TEST_MAIN_WITH_SETUP(main_shell, ShellSetup)
#include "tst_main_shell.moc"
