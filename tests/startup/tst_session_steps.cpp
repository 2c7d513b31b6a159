#include <QSignalSpy>
#include <QtTest>

#include "auth_device.h"
#include "await_task.h"
#include "fake_device_information.h"
#include "fake_host_resolver.h"
#include "log_capture.h"
#include "presentation/frame/startup_state.h"
#include "services/devices/device_service.h"
#include "services/network/network_service.h"
#include "services/realtime/realtime_service.h"
#include "services/remote/device_registry_service.h"
#include "services/sync/sync_service.h"
#include "startup/service_registration.h"
#include "startup/session_steps.h"

namespace {

const QString kPassword = QStringLiteral("secret-pass");
const QString kOwner = QStringLiteral("owner@shop.example");
const QString kOperator = QStringLiteral("operator@zelmora.example");

// Name resolution that finds the backend, so the device counts as online.
std::unique_ptr<FakeHostResolver> online() {
  auto resolver = std::make_unique<FakeHostResolver>();
  for (const char* host : {"backend.test", "resolver.test"})
    resolver->outcomes[QLatin1String(host)] = {FakeHostResolver::answers({QHostAddress::LocalHost})};
  return resolver;
}

// One installation of the program with the services a session moves, wired as start-up wires them.
struct Installation {
  explicit Installation(const BackendClientFixture& fixture, std::shared_ptr<CredentialStore> credentials = nullptr)
      : device(fixture, std::move(credentials)),
        registry(device.client.get(), [this] { return device.auth->activeUserId(); }),
        devices(information, *device.preferences, *device.auth, registry),
        network(online(), QStringLiteral("backend.test"), QStringLiteral("resolver.test")),
        realtime(*device.client, storeAccountOf(*device.auth), nullptr),
        sync(*device.localDb, *device.client, storeAccountOf(*device.auth), network, *device.preferences, &realtime,
             syncHooksOfRegisteredServices()),
        steps(*device.auth, sync, realtime, devices) {
    devices.init();
  }

  bool listening() const { return !device.client->realtime()->channels().isEmpty(); }
  QStringList cachedProducts() const {
    QStringList names;
    for (const QJsonObject& product : awaitTask(device.localDb->getAllCachedRecords("products")))
      names << product.value("name").toString();
    return names;
  }

  // `start` (a sign-in, or start-up with a kept session), then waits for the steps it starts: the device
  // registration and, as start-up's account step does, the first pull.
  template <typename Start>
  void settle(Start start) {
    const qsizetype before = registrations.size();
    start();
    awaitTask(steps.signedInStepsFinished());
    QTRY_VERIFY(registrations.size() > before);
  }
  void signIn(const QString& email) {
    settle([&] { QCOMPARE(awaitTask(device.auth->login(email, kPassword)), std::nullopt); });
  }

  AuthDevice device;
  FakeDeviceInformation information;
  DeviceRegistryService registry;
  DeviceService devices;
  NetworkService network;
  RealtimeService realtime;
  SyncService sync;
  SessionSteps steps;
  QSignalSpy registrations{&devices, &DeviceService::registrationFinished};
};

}  // namespace

// What a session starts and ends on this device, against the real local backend: a signed-in store is pulled,
// registers the device and listens on its channel, the account's row is watched, and signing out waits for the first
// pull and stops listening.
class SessionStepsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    m_owner = m_fixture.backend.signUp(kOwner, kPassword);
    m_fixture.backend.signUp(kOperator, kPassword);
    QVERIFY(m_fixture.backend.makeAdmin(kOperator));
    const HttpReply product = m_fixture.backend.rest(
        "POST", "products",
        QJsonDocument(
            QJsonObject{{"id", "0b6c1f4e-2f55-4b8a-9d3e-5a7c2e1f9a01"}, {"name", "أرز"}, {"user_id", m_owner.id}}),
        m_owner.accessToken);
    QVERIFY2(product.status == 201, product.body.constData());
  }

  void cleanup() { m_fixture.backend.sql(QStringLiteral("truncate public.user_devices")); }

  void aSignedInStoreIsPulledRegisteredAndListened_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("keptSession");
    QTest::addColumn<bool>("store");
    QTest::newRow("owner signs in") << kOwner << false << true;
    QTest::newRow("owner's kept session at start") << kOwner << true << true;
    QTest::newRow("administrator signs in") << kOperator << false << false;
  }

  void aSignedInStoreIsPulledRegisteredAndListened() {
    QFETCH(QString, email);
    QFETCH(bool, keptSession);
    QFETCH(bool, store);
    auto credentials = std::make_shared<MemoryCredentialStore>();
    auto app = std::make_unique<Installation>(m_fixture, credentials);
    app->device.start();
    QVERIFY(!app->listening());
    app->signIn(email);
    if (keptSession) {
      app = std::make_unique<Installation>(m_fixture, credentials);
      QVERIFY(!app->listening());
      app->settle([&] { app->device.start(); });
      QVERIFY(app->device.auth->isLoggedIn());
    }

    if (store) {
      QCOMPARE(app->cachedProducts(), QStringList{"أرز"});
      QTRY_VERIFY(app->realtime.isConnected());
      QTRY_COMPARE(registryRows(app->devices.deviceId()), QStringLiteral("1"));
    } else {
      QVERIFY(app->device.auth->isAdmin());
      QVERIFY(!app->listening());
      QVERIFY(app->cachedProducts().isEmpty());
      QCOMPARE(registryRows(app->devices.deviceId()), QStringLiteral("0"));
    }
  }

  // A sign-in once start-up is done shows the store loading from the moment the account counts as signed in until
  // its first pull has ended, so the main view never shows the store's lists empty; an administrator has no store.
  void aSignInShowsTheStoreLoadingUntilItsFirstPull_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("store");
    QTest::newRow("owner") << kOwner << true;
    QTest::newRow("administrator") << kOperator << false;
  }

  void aSignInShowsTheStoreLoadingUntilItsFirstPull() {
    QFETCH(QString, email);
    QFETCH(bool, store);
    StartupState& state = StartupState::instance();
    Installation app(m_fixture);
    app.device.start();
    state.setServicesReady(true);
    std::optional<bool> loadingAtSignIn;
    QStringList productsWhenLoaded;
    connect(app.device.auth.get(), &AuthService::isLoggedInChanged, this, [&] {
      if (app.device.auth->isLoggedIn()) loadingAtSignIn = state.isLoadingStore();
    });
    connect(&state, &StartupState::isLoadingStoreChanged, this, [&] {
      if (!state.isLoadingStore()) productsWhenLoaded = app.cachedProducts();
    });
    app.signIn(email);
    state.setServicesReady(false);

    QCOMPARE(loadingAtSignIn, std::optional(store));
    QVERIFY(!state.isLoadingStore());
    if (store) {
      QCOMPARE(state.loadingStatus(), QStringLiteral("جاري تحميل البيانات..."));
      QCOMPARE(productsWhenLoaded, QStringList{"أرز"});
    }
  }

  // The profile watch: the store's name changed on another device reaches this one's profile.
  void aRemoteChangeOfTheProfileReloadsIt() {
    Installation app(m_fixture);
    app.device.start();
    app.signIn(kOwner);
    QTRY_VERIFY(app.realtime.isConnected());
    QVERIFY(app.device.auth->profile().value("shop_name").toString().isEmpty());
    const QString lastActive =
        m_fixture.backend.sql("select last_active_at from public.profiles where id = '" + m_owner.id + "'");

    const LocalBackendFixture::Account other = m_fixture.backend.signIn(kOwner, kPassword);
    const HttpReply reply =
        m_fixture.backend.rest("PATCH", "profiles?id=eq." + m_owner.id,
                               QJsonDocument(QJsonObject{{"shop_name", "بقالة النور"}}), other.accessToken);
    QVERIFY2(reply.status == 204 || reply.status == 200, reply.body.constData());
    QTRY_COMPARE(app.device.auth->profile().value("shop_name").toString(), QStringLiteral("بقالة النور"));
    // The reload (which stamps before it shows the row) did not write the row again, its activity having been
    // stamped at the sign-in, so it is not heard back as one more change: the devices of a store do not reload each
    // other for ever.
    QCOMPARE(m_fixture.backend.sql("select last_active_at from public.profiles where id = '" + m_owner.id + "'"),
             lastActive);
  }

  // The registry watch: a prefix the owner gives this device elsewhere reaches it without a new sign-in.
  void aRemoteChangeOfTheRegistryGivesThePrefix() {
    Installation app(m_fixture);
    app.device.start();
    app.signIn(kOwner);
    QTRY_VERIFY(app.realtime.isConnected());
    QVERIFY(app.devices.devicePrefixText().isEmpty());

    m_fixture.backend.sql("update public.user_devices set device_prefix = 'Q' where device_id = '" +
                          app.devices.deviceId() + "'");
    QTRY_COMPARE(app.devices.devicePrefixText(), QStringLiteral("Q"));
  }

  // Signing out stops listening before the session ends; the next sign-in listens again.
  void signingOutStopsListening() {
    Installation app(m_fixture);
    app.device.start();
    app.signIn(kOwner);
    QTRY_VERIFY(app.realtime.isConnected());
    bool listeningAtSessionEnd = true;
    connect(app.device.client->auth(), &AuthClient::authStateChanged, this, [&](AuthEvent event) {
      if (event == AuthEvent::SignedOut) listeningAtSessionEnd = app.listening();
    });

    awaitTask(app.device.auth->logout());
    QVERIFY(!app.listening());
    QVERIFY(!listeningAtSessionEnd);
    QVERIFY(!app.realtime.isConnected());

    app.signIn(kOwner);
    QTRY_VERIFY(app.realtime.isConnected());
  }

  // The cache is emptied at sign-out: a first pull still running ends first, so it cannot write the store's rows
  // back afterwards, and it starts no listening.
  void aSignOutDuringTheFirstPullLeavesNothingOfTheStore() {
    Installation app(m_fixture);
    app.device.start();
    LogCapture log;
    app.settle([&] {
      QCOMPARE(awaitTask(app.device.auth->login(kOwner, kPassword)), std::nullopt);
      QVERIFY(app.sync.isSyncing());
      awaitTask(app.device.auth->logout());
    });
    const QStringList lines = log.lines();
    const auto firstWith = [&](const char* text) {
      return std::find_if(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(text); }) -
             lines.begin();
    };
    QVERIFY(firstWith("First pull: the full pull of store") < firstWith("Emptied the record cache"));
    QVERIFY(firstWith("Emptied the record cache") < lines.size());
    QVERIFY(app.cachedProducts().isEmpty());
    QVERIFY(!app.listening());
  }

 private:
  QString registryRows(const QString& deviceId) const {
    return m_fixture.backend.sql("select count(*) from public.user_devices where device_id = '" + deviceId + "'");
  }

  BackendClientFixture m_fixture;
  LocalBackendFixture::Account m_owner;
};

QTEST_MAIN(SessionStepsTest)
#include "tst_session_steps.moc"
