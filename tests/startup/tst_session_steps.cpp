#include <QSignalSpy>
#include <QtTest>

#include "auth_device.h"
#include "await_task.h"
#include "fake_device_information.h"
#include "services/backend/database_service.h"
#include "services/devices/device_service.h"
#include "services/realtime/realtime_service.h"
#include "startup/session_steps.h"

namespace {

const QString kPassword = QStringLiteral("secret-pass");
const QString kOwner = QStringLiteral("owner@shop.example");
const QString kOperator = QStringLiteral("operator@zelmora.example");

// One installation of the program with the services a session moves, wired as start-up wires them.
struct Installation {
  explicit Installation(const BackendClientFixture& fixture, std::shared_ptr<CredentialStore> credentials = nullptr)
      : device(fixture, std::move(credentials)),
        database(device.client.get(), device.auth.get(), device.localDb.get()),
        devices(information, *device.preferences, *device.auth, database),
        realtime(*device.client, *device.auth, nullptr, nullptr),
        steps(*device.auth, realtime, devices) {
    devices.init();
  }

  bool listening() const { return !device.client->realtime()->channels().isEmpty(); }

  // `start` (a sign-in, or start-up with a kept session), then waits for the device registration it starts.
  template <typename Start>
  void settle(Start start) {
    const qsizetype before = registrations.size();
    start();
    QTRY_VERIFY(registrations.size() > before);
  }
  void signIn(const QString& email) {
    settle([&] { QCOMPARE(awaitTask(device.auth->login(email, kPassword)), std::nullopt); });
  }

  AuthDevice device;
  FakeDeviceInformation information;
  DatabaseService database;
  DeviceService devices;
  RealtimeService realtime;
  SessionSteps steps;
  QSignalSpy registrations{&devices, &DeviceService::registrationFinished};
};

}  // namespace

// What a session starts and ends on this device, against the real local backend: a signed-in store registers the
// device and listens on its channel, the account's row is watched, and signing out stops listening.
class SessionStepsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    m_owner = m_fixture.backend.signUp(kOwner, kPassword);
    m_fixture.backend.signUp(kOperator, kPassword);
    QVERIFY(m_fixture.backend.makeAdmin(kOperator));
  }

  void cleanup() { m_fixture.backend.sql(QStringLiteral("truncate public.user_devices")); }

  void aSignedInStoreIsRegisteredAndListened_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("keptSession");
    QTest::addColumn<bool>("store");
    QTest::newRow("owner signs in") << kOwner << false << true;
    QTest::newRow("owner's kept session at start") << kOwner << true << true;
    QTest::newRow("administrator signs in") << kOperator << false << false;
  }

  void aSignedInStoreIsRegisteredAndListened() {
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
      QTRY_VERIFY(app->realtime.isConnected());
      QTRY_COMPARE(registryRows(app->devices.deviceId()), QStringLiteral("1"));
    } else {
      QVERIFY(app->device.auth->isAdmin());
      QVERIFY(!app->listening());
      QCOMPARE(registryRows(app->devices.deviceId()), QStringLiteral("0"));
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

 private:
  QString registryRows(const QString& deviceId) const {
    return m_fixture.backend.sql("select count(*) from public.user_devices where device_id = '" + deviceId + "'");
  }

  BackendClientFixture m_fixture;
  LocalBackendFixture::Account m_owner;
};

QTEST_MAIN(SessionStepsTest)
#include "tst_session_steps.moc"
