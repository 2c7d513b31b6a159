/*
 * Runs the device service against a real preferences file and a local backend, and checks which
 * device id, name and prefix it reports and which row it leaves in the registry table.
 * Installation bundles what one running copy of the program owns, so two of them on the same file
 * stand for a restart and two on different files for two tills. A test starts the service first
 * and then signs in, because the sign-in helper listens to the running service. The accounts are
 * made once for the whole run, while the preferences folder and the table rows are fresh for each
 * test.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "fake_device_information.h"
#include "platform/key_value_store.h"
#include "services/auth/auth_service.h"
#include "services/devices/device_service.h"
#include "services/remote/device_registry_service.h"
#include "test_account.h"

namespace {

// One installation: its preferences file, its session and its client of the backend.
struct Installation {
  // The registry asks for the active user through the lambda at call time, so it follows later
  // sign-ins and sign-outs. The lambda holds this, so an Installation must stay at the address
  // where it was built; the tests keep it in a unique_ptr.
  Installation(const QString& preferencesFile, std::unique_ptr<BackendClient> backendClient)
      : preferences(preferencesFile),
        client(std::move(backendClient)),
        registry(client.get(), [this] { return auth.activeUserId(); }) {}

  // Starts the device service as the program does; a registration it starts is awaited.
  DeviceService& start() {
    // Calling start() again replaces the service but keeps the preferences, session and client,
    // which stands for a restart. References and spies taken on the earlier service are dead
    // afterwards.
    service = std::make_unique<DeviceService>(information, preferences, auth, registry);
    // The spy is connected before init(), so a registration that finishes inside init() is counted
    // too. Without an active user there is no wait, as none is expected.
    QSignalSpy finished(service.get(), &DeviceService::registrationFinished);
    service->init();
    if (!auth.activeUserId().isEmpty() && finished.isEmpty()) finished.wait();
    return *service;
  }
  // Signs in (the session and the profile), awaiting the registration it starts.
  void signIn(const LocalBackendFixture::Account& account, const QString& password, const QJsonObject& profile = {}) {
    // The backend session comes first, since the registration set off by the local sign-in below
    // goes through this same client.
    awaitTask(client->auth()->signInWithPassword(account.email, password));
    QSignalSpy finished(service.get(), &DeviceService::registrationFinished);
    signedIn.signIn(BackendUser{account.id, account.email, {}}, profile);
    if (finished.isEmpty()) QVERIFY(finished.wait());
  }
  // Ends the local session alone; a test that also wants the backend session closed signs out
  // through the client itself.
  void signOut() { signedIn.signOut(); }

  FakeDeviceInformation information;
  KeyValueStore preferences;
  // Declaration order matters here: auth binds to a member of signedIn, registry takes the pointer
  // held by client, and service, built on the members above it, is destroyed first.
  TestAccount signedIn;
  AuthService& auth = signedIn.auth;
  std::unique_ptr<BackendClient> client;
  DeviceRegistryService registry;
  std::unique_ptr<DeviceService> service;
};

}  // namespace

// The device's identity on a real preferences file and its registry row on the real local backend.
class DeviceServiceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    m_owner = m_fixture.backend.signUp(QStringLiteral("owner@shop.example"));
    m_otherOwner = m_fixture.backend.signUp(QStringLiteral("other@shop.example"));
    auto ownerClient = m_fixture.client();
    awaitTask(ownerClient->auth()->signInWithPassword(m_owner.email, QStringLiteral("secret-pass")));
    // The owner's own session creates the cashier, whose account is then obtained by signing in,
    // as this call's result is not used.
    awaitTask(ownerClient->rpc(QStringLiteral("create_staff_user"), {{"staff_email", "cashier@shop.example"},
                                                                     {"staff_password", "cashier-pass"},
                                                                     {"staff_permissions", QJsonObject()},
                                                                     {"staff_owner_id", m_owner.id},
                                                                     {"staff_full_name", "كاشير"}}));
    m_staff = m_fixture.backend.signIn(QStringLiteral("cashier@shop.example"), QStringLiteral("cashier-pass"));
    m_fixture.backend.signUp(QStringLiteral("operator@zelmora.example"));
    QVERIFY(m_fixture.backend.makeAdmin(QStringLiteral("operator@zelmora.example")));
    m_operator = m_fixture.backend.signIn(QStringLiteral("operator@zelmora.example"));
  }

  // Replacing the pointer deletes the previous test's folder, so a file name such as a.ini starts
  // without a stored identity.
  void init() { m_folder = std::make_unique<QTemporaryDir>(); }
  // rows() reads the whole table without a filter, so a row left behind would break the next
  // test's comparison.
  void cleanup() { m_fixture.backend.sql(QStringLiteral("truncate public.user_devices")); }

  void theIdentityIsMadeOnceAndKept() {
    auto first = installation(QStringLiteral("a.ini"));
    const QString id = first->start().deviceId();
    QVERIFY(!QUuid::fromString(id).isNull());
    QCOMPARE(QUuid::fromString(id).version(), QUuid::Random);
    QCOMPARE(first->service->deviceName(), QStringLiteral("كاشير 1"));
    QCOMPARE(first->start().deviceId(), id);  // the next start
    // A separate Installation on the same file finds the same id, which shows that it is kept in
    // the preferences and not in the objects.
    QCOMPARE(installation(QStringLiteral("a.ini"))->start().deviceId(), id);
    auto other = installation(QStringLiteral("b.ini"));
    // The name is cleared before start() so that the service meets an empty one and falls back to
    // its placeholder.
    other->information.name = QString();
    QVERIFY(other->start().deviceId() != id);
    QCOMPARE(other->service->deviceName(), QStringLiteral("Unknown Device"));
  }

  void aSignInRegistersTheDeviceAndReadsItsPrefix() {
    auto device = installation(QStringLiteral("a.ini"));
    device->start();
    device->signIn(m_owner, QStringLiteral("secret-pass"));
    // The text ends with a bare separator because the new row has no prefix yet.
    QCOMPARE(rows(), QStringLiteral("%1|%2|كاشير 1|").arg(m_owner.id, device->service->deviceId()));
    QCOMPARE(device->service->devicePrefix(), std::nullopt);

    // The owner gives the device a prefix; the next start with the kept session reads it and keeps it in the row.
    const QString before = m_fixture.backend.sql(QStringLiteral("select last_login from public.user_devices"));
    m_fixture.backend.sql(QStringLiteral("update public.user_devices set device_prefix = 'B'"));
    QCOMPARE(device->start().devicePrefix(), QStringLiteral("B"));
    QCOMPARE(rows(), QStringLiteral("%1|%2|كاشير 1|B").arg(m_owner.id, device->service->deviceId()));
    QVERIFY(m_fixture.backend.sql(QStringLiteral("select last_login from public.user_devices")) >= before);

    // A change of the registry while running.
    m_fixture.backend.sql(QStringLiteral("update public.user_devices set device_prefix = 'C'"));
    // Taken after the second start(), which replaced the service, and after B was read, so the one
    // signal counted is the change from B to C.
    QSignalSpy prefix(device->service.get(), &DeviceService::devicePrefixChanged);
    awaitTask(device->service->onUserDevicesChanged());
    QCOMPARE(device->service->devicePrefix(), QStringLiteral("C"));
    QCOMPARE(prefix.size(), 1);
  }

  void aStaffDeviceIsRegisteredUnderItsOwner() {
    auto device = installation(QStringLiteral("a.ini"));
    device->start();
    // The role and owner_id in the profile put the row under the owner's id, although the cashier
    // is the one signed in.
    device->signIn(m_staff, QStringLiteral("cashier-pass"), {{"role", "employee"}, {"owner_id", m_owner.id}});
    QCOMPARE(rows(), QStringLiteral("%1|%2|كاشير 1|").arg(m_owner.id, device->service->deviceId()));
    // The owner's device list shows it.
    auto owner = installation(QStringLiteral("owner.ini"));
    owner->start();
    owner->signIn(m_owner, QStringLiteral("secret-pass"));
    // Two rows: the cashier's till and the owner's own device, which registered itself on signing
    // in from another preferences file.
    QCOMPARE(awaitTask(owner->registry.getUserDevices(m_owner.id)).size(), 2);
  }

  // A cashier signing in on a till the owner registered records the sign-in on the owner's row, which keeps its
  // registrant, name and prefix.
  void aStaffSignInOnTheOwnersTillIsRecorded() {
    auto device = installation(QStringLiteral("a.ini"));
    device->start();
    device->signIn(m_owner, QStringLiteral("secret-pass"));
    // The old last_login makes the new sign-in visible: any present-day time is later than the
    // 2000-01-02 tested below.
    m_fixture.backend.sql(
        QStringLiteral("update public.user_devices set device_prefix = 'B', last_login = '2000-01-01T00:00:00Z'"));
    device->signOut();
    awaitTask(device->client->auth()->signOut());
    device->signIn(m_staff, QStringLiteral("cashier-pass"), {{"role", "employee"}, {"owner_id", m_owner.id}});
    QCOMPARE(rows(), QStringLiteral("%1|%2|كاشير 1|B").arg(m_owner.id, device->service->deviceId()));
    QCOMPARE(m_fixture.backend.sql("select registered_by = '" + m_owner.id +
                                   "' and last_login > '2000-01-02' from public.user_devices"),
             QStringLiteral("t"));
    QCOMPARE(device->service->devicePrefix(), QStringLiteral("B"));
  }

  void anAdministratorRegistersNothing() {
    auto device = installation(QStringLiteral("a.ini"));
    device->start();
    // The helper still waits for registrationFinished, so the signal has to come even when no row
    // is written.
    device->signIn(m_operator, QStringLiteral("secret-pass"), {{"role", "admin"}});
    QCOMPARE(rows(), QString());
    // Having nothing to register counts as success, hence true with the table still empty.
    QCOMPARE(awaitTask(device->service->checkAndRegisterDevice()), true);
    QCOMPARE(rows(), QString());
  }

  void signingOutLeavesTheRowAndThePrefix() {
    auto device = installation(QStringLiteral("a.ini"));
    device->start();
    device->signIn(m_owner, QStringLiteral("secret-pass"));
    m_fixture.backend.sql(QStringLiteral("update public.user_devices set device_prefix = 'B'"));
    // The SQL above changes the table behind the service's back; this call makes it read B before
    // the sign-out.
    awaitTask(device->service->onUserDevicesChanged());
    device->signOut();
    awaitTask(device->client->auth()->signOut());
    QCOMPARE(rows(), QStringLiteral("%1|%2|كاشير 1|B").arg(m_owner.id, device->service->deviceId()));
    device->signIn(m_owner, QStringLiteral("secret-pass"));
    QCOMPARE(device->service->devicePrefix(), QStringLiteral("B"));
  }

  // Sales keep this device's prefix after a restart without a connection; another store's sign-in drops it.
  void thePrefixIsKeptWithItsStore() {
    auto device = installation(QStringLiteral("a.ini"));
    device->start();
    device->signIn(m_owner, QStringLiteral("secret-pass"));
    m_fixture.backend.sql(QStringLiteral("update public.user_devices set device_prefix = 'B'"));
    awaitTask(device->service->onUserDevicesChanged());

    auto offline = std::make_unique<Installation>(
        m_folder->filePath(QStringLiteral("a.ini")),
        std::make_unique<BackendClient>(SupabaseConfig::load({}), std::make_shared<MemoryCredentialStore>()));
    // Goes straight to the local session, as the helper would need a backend sign-in and a started
    // service. Done before start(), it stands for a session kept over a restart.
    offline->signedIn.signIn(BackendUser{m_owner.id, m_owner.email, {}});
    QCOMPARE(offline->start().devicePrefix(), QStringLiteral("B"));  // the registry could not be read

    offline->signOut();
    offline->signedIn.signIn(BackendUser{m_otherOwner.id, m_otherOwner.email, {}});
    // Polls, because the prefix may be dropped some time after the sign-in returns.
    QTRY_COMPARE(offline->service->devicePrefix(), std::nullopt);
  }

 private:
  std::unique_ptr<Installation> installation(const QString& file) {
    return std::make_unique<Installation>(m_folder->filePath(file), m_fixture.client());
  }
  // One row reads user|device|name|prefix. The coalesce is needed because joining a null with ||
  // makes the whole text null in SQL.
  QString rows() const {
    return m_fixture.backend.sql(
        QStringLiteral("select user_id || '|' || device_id || '|' || device_name || '|' || coalesce(device_prefix, '') "
                       "from public.user_devices order by user_id"));
  }

  BackendClientFixture m_fixture;
  LocalBackendFixture::Account m_owner;
  LocalBackendFixture::Account m_otherOwner;
  LocalBackendFixture::Account m_staff;
  LocalBackendFixture::Account m_operator;
  std::unique_ptr<QTemporaryDir> m_folder;
};

// Needs no GUI, but the application object it creates provides the event loop the spies and
// awaited tasks run on.
QTEST_GUILESS_MAIN(DeviceServiceTest)
#include "tst_device_service.moc"
