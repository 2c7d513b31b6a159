#include <QJsonObject>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtQuickTest>

#include "auth_device.h"
#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/service_locator.h"
#include "fake_device_authentication.h"
#include "fake_host_resolver.h"
#include "memory_credential_store.h"
#include "platform/instance_channel.h"
#include "platform/package_information.h"
#include "presentation/account/login_callback.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/root_window.h"
#include "presentation/frame/startup_state.h"
#include "presentation/frame/zelmora_app.h"
#include "presentation/updates/app_update_card_state.h"
#include "screen_fixture.h"
#include "services/biometric/biometric_service.h"
#include "services/network/network_service.h"
#include "services/remote/shared_settings_service.h"
#include "services/remote/warehouse_service.h"
#include "services/settings/settings_service.h"
#include "services/settings/theme_service.h"
#include "startup/app_restart.h"
#include "startup/screen_controllers.h"

// One installation of the program as start-up builds it, on the real local backend, for the account screens'
// Qt Quick tests (account/tst_account_screens.qml): the account service, settings, theme, reachability, the
// backend's data, the sign-in by the device's check (whose platform is the test's), the navigator, the root view,
// the screen controllers of the main view that follows, and the mailed links arriving through a second start. The QML
// reaches it as the singleton Fixture.
class AccountScreensFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY changed)
  Q_PROPERTY(bool isFirstRun READ isFirstRun NOTIFY changed)
  // Whether this build's what's-new card is kept away.
  Q_PROPERTY(bool updateCardDismissed READ updateCardDismissed NOTIFY changed)
  Q_PROPERTY(bool biometricEnabled READ biometricEnabled NOTIFY changed)
  Q_PROPERTY(QStringList biometricPrompts READ biometricPrompts NOTIFY changed)

 public:
  bool start() {
    const QString redirects = QStringLiteral("ZELMORA_BACKEND_REDIRECT_URLS=") + AuthService::kAuthRedirectUrl;
    if (!m_backend.start({redirects})) {
      qWarning().noquote() << m_backend.backend.error();
      return false;
    }
    m_device = std::make_unique<AuthDevice>(m_backend);
    m_device->start();
    AuthService* auth = m_device->auth.get();
    auto resolver = std::make_unique<FakeHostResolver>();
    resolver->outcomes[QStringLiteral("backend.example")] = {FakeHostResolver::answers({QHostAddress::LocalHost})};
    m_network = std::make_unique<NetworkService>(std::move(resolver), QStringLiteral("backend.example"),
                                                 QStringLiteral("1.1.1.1"));
    const auto store = [auth] { return auth->activeUserId(); };
    m_warehouses = std::make_unique<WarehouseService>(m_device->client.get(), store, m_device->localDb.get());
    m_sharedSettings = std::make_unique<SharedSettingsService>(m_device->client.get(), store);
    m_settings = std::make_unique<SettingsService>(*m_device->preferences, *m_sharedSettings, *auth);
    awaitTask(m_settings->init());
    m_theme = std::make_unique<ThemeService>(*m_device->preferences);
    m_biometricPlatform.biometrics = true;
    m_biometric = std::make_unique<BiometricService>(m_biometricPlatform, std::make_shared<MemoryCredentialStore>(),
                                                     *m_device->client->auth());
    ServiceLocator::put(auth);
    ServiceLocator::put(m_device->preferences.get());
    ServiceLocator::put(m_network.get());
    ServiceLocator::put(m_warehouses.get());
    ServiceLocator::put(m_sharedSettings.get());
    ServiceLocator::put(m_settings.get());
    ServiceLocator::put(m_biometric.get());
    ServiceLocator::put(m_theme.get());
    registerScreenControllers();
    Navigator* navigator = ServiceLocator::put(new Navigator(this));
    m_app = ServiceLocator::put(new ZelmoraApp(
        sessionExits(
            navigator, [auth] { return auth->logout(); }, [auth] { return auth->logoutKeepingLocalData(); }),
        this));
    m_app->watch(auth, m_settings.get(), m_theme.get());
    m_links = std::make_unique<LoginCallback>(m_device->client->auth(), navigator);
    m_instance = std::make_unique<InstanceChannel>(m_folder.path());
    if (m_instance->claim({}) != InstanceChannel::Claim::First) return false;
    connect(m_instance.get(), &InstanceChannel::argumentsReceived, m_links.get(), &LoginCallback::openFrom);
    connect(auth, &AuthService::isLoggedInChanged, this, &AccountScreensFixture::changed);
    connect(m_settings.get(), &SettingsService::isFirstRunChanged, this, &AccountScreensFixture::changed);
    connect(m_biometric.get(), &BiometricService::isEnabledChanged, this, &AccountScreensFixture::changed);
    StartupState::instance().setServicesReady(true);
    return true;
  }

  // The registrations end with their instances.
  void stop() {
    m_instance.reset();
    m_links.reset();
    m_biometric.reset();
    m_theme.reset();
    m_settings.reset();
    m_sharedSettings.reset();
    m_warehouses.reset();
    m_network.reset();
    m_device.reset();
    m_backend.backend.stop();
  }

  bool isLoggedIn() const { return m_device && m_device->auth->isLoggedIn(); }
  bool isFirstRun() const { return m_settings && m_settings->isFirstRun(); }
  bool updateCardDismissed() const {
    return m_device &&
           m_device->preferences->value(AppUpdateCardState::kDismissedVersionKey).toString() == buildVersion();
  }
  bool biometricEnabled() const { return m_biometric && m_biometric->isEnabled(); }
  QStringList biometricPrompts() const { return m_biometricPlatform.prompts; }

  // The look, as the theme service keeps it.
  Q_INVOKABLE void setDark(bool dark) {
    if (m_theme->isDarkMode() != dark) m_theme->switchTheme();
  }

  // A store owner made on the backend directly; marked platform administrator when asked.
  Q_INVOKABLE void createAccount(const QString& email, const QString& password, bool administrator) {
    m_backend.backend.signUp(email, password);
    if (administrator) QVERIFY(m_backend.backend.makeAdmin(email));
  }

  Q_INVOKABLE void signOut() { awaitTask(m_device->auth->logout()); }

  // Where the newest mail of `type` to `email` leads, opened as a browser would without following the redirect.
  Q_INVOKABLE QString mailLink(const QString& type, const QString& email) const {
    QString link;
    for (const QJsonObject& mail : m_backend.backend.outbox()) {
      if (mail.value("type").toString() == type && mail.value("email").toString() == email)
        link = mail.value("link").toString();
    }
    if (link.isEmpty()) return {};
    const HttpReply reply = m_backend.backend.request("GET", link.mid(m_backend.backend.url().size()));
    return QString::fromUtf8(reply.header("location"));
  }

  // A second start of the program given `link`, as the desktop starts it for the link: it hands its arguments to
  // this one and ends. It blocks until answered, so it runs on a thread of its own.
  Q_INVOKABLE bool startAgainWith(const QString& link) {
    std::atomic<InstanceChannel::Claim> claim = InstanceChannel::Claim::NoAnswer;
    const QString folder = m_folder.path();
    std::unique_ptr<QThread> start(QThread::create([&] {
      claim = InstanceChannel(folder).claim({QStringLiteral("Zelmora Pro"), link});
    }));
    start->start();
    while (!start->wait(10)) QCoreApplication::processEvents();
    return claim == InstanceChannel::Claim::HandedOver;
  }

  // The live warehouses of the account's store and whether one of them is the default.
  Q_INVOKABLE QString warehousesOf(const QString& email) const {
    return m_backend.backend
        .sql(
            "select count(*) || ' ' || count(*) filter (where w.is_default) from public.warehouses w join auth.users u "
            "on u.id = w.user_id where u.email = '" +
            email + "' and not w.is_deleted")
        .trimmed();
  }

 signals:
  void changed();

 private:
  BackendClientFixture m_backend;
  QTemporaryDir m_folder;
  std::unique_ptr<AuthDevice> m_device;
  std::unique_ptr<NetworkService> m_network;
  std::unique_ptr<WarehouseService> m_warehouses;
  std::unique_ptr<SharedSettingsService> m_sharedSettings;
  std::unique_ptr<SettingsService> m_settings;
  std::unique_ptr<ThemeService> m_theme;
  FakeDeviceAuthentication m_biometricPlatform;
  std::unique_ptr<BiometricService> m_biometric;
  ZelmoraApp* m_app = nullptr;
  std::unique_ptr<LoginCallback> m_links;
  std::unique_ptr<InstanceChannel> m_instance;
};

// Runs the account screens' Qt Quick tests with the application's look, its QML module and the fixture above.
class AccountScreensSetup : public QObject {
  Q_OBJECT

 public slots:
  void applicationAvailable() {
    // The instance channel's socket lives in the user's runtime folder, which a bare test session may not name.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    ScreenFixture::prepareScreens();
    m_fixture = new AccountScreensFixture;
    if (!m_fixture->start()) qFatal("The account screens' fixture did not start");
    qmlRegisterSingletonInstance("ZelmoraTest", 1, 0, "Fixture", m_fixture);
  }
  void qmlEngineAvailable(QQmlEngine* engine) { prepareEngine(*engine); }
  void cleanupTestCase() {
    m_fixture->stop();
    delete m_fixture;
  }

 private:
  QTemporaryDir m_runtime;
  AccountScreensFixture* m_fixture = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(account_screens, AccountScreensSetup)
#include "tst_account_screens.moc"
