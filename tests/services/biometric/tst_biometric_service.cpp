/*
 * Runs BiometricService against a local backend and checks when the kept pair, an e-mail and a
 * renewal token, is written, replaced, used and cleared. Most tests share the members built in
 * init: a fake device check they steer, an in-memory credential store they read and edit directly,
 * and a client whose auth the service follows. The usual path is to sign in, save the credentials,
 * change the session and then look at the store. The service reacts to session changes after the
 * awaited call has ended, so such effects are waited for with the QTRY macros. The last test swaps
 * in the real keychain and searches the settings folder for secrets.
 */
#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/errors.h"
#include "core/service_locator.h"
#include "fake_device_authentication.h"
#include "fake_device_information.h"
#include "log_capture.h"
#include "platform/key_value_store.h"
#include "platform/keychain_credential_store.h"
#include "presentation/settings/privacy/security_privacy_state.h"
#include "services/auth/auth_service.h"
#include "services/biometric/biometric_service.h"
#include "services/devices/device_service.h"
#include "services/remote/device_registry_service.h"
#include "services/remote/shared_settings_service.h"
#include "services/settings/settings_service.h"

namespace {
// Also the text searched for in kept values and files, so it must not be something that could
// occur there by chance.
const QString kPassword = QStringLiteral("secret-pass");
}  // namespace

// Sign-in by the device's own check: what is kept (never the password), when it is dropped, and that the kept
// token still renews a session on the real local backend. Device authentication is the test's; the credential
// store is in memory, except where files are searched for secrets, which uses the real Secret Service.
class BiometricServiceTest : public QObject {
  Q_OBJECT

 private slots:
  // The backend and its two accounts are shared by the whole class; sessions and kept pairs are
  // made anew for each test.
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    m_fixture.backend.signUp(QStringLiteral("owner@shop.example"));
    m_fixture.backend.signUp(QStringLiteral("other@shop.example"));
  }

  void init() {
    // Assigned in place, because the service keeps looking at this object: tests change its
    // answers after the service has been built.
    m_platform = FakeDeviceAuthentication();
    m_kept = std::make_shared<MemoryCredentialStore>();
    m_client = m_fixture.client();
    m_service = std::make_unique<BiometricService>(m_platform, m_kept, *m_client->auth());
  }

  void cleanup() {
    // The service is built on the client's auth, so it has to go first.
    m_service.reset();
    m_client.reset();
  }

  void aHalfKeptPairIsNotEnabled_data() {
    QTest::addColumn<QVariant>("email");
    QTest::addColumn<QVariant>("token");
    QTest::addColumn<bool>("enabled");
    // An invalid QVariant means that the key is not written at all, an empty text that it is
    // written with nothing in it. Both must count as not kept.
    QTest::newRow("both") << QVariant("owner@shop.example") << QVariant("r-1") << true;
    QTest::newRow("e-mail only") << QVariant("owner@shop.example") << QVariant() << false;
    QTest::newRow("token only") << QVariant() << QVariant("r-1") << false;
    QTest::newRow("empty e-mail") << QVariant("") << QVariant("r-1") << false;
    QTest::newRow("empty token") << QVariant("owner@shop.example") << QVariant("") << false;
  }

  void aHalfKeptPairIsNotEnabled() {
    QFETCH(QVariant, email);
    QFETCH(QVariant, token);
    QFETCH(bool, enabled);
    if (email.isValid()) m_kept->entries.insert(BiometricService::kEmailKey, email.toString());
    if (token.isValid()) m_kept->entries.insert(BiometricService::kTokenKey, token.toString());
    awaitTask(m_service->init());
    QCOMPARE(m_service->isEnabled(), enabled);
    // The switch and the stored pair must agree; half a pair may not be handed out either.
    QCOMPARE(awaitTask(m_service->getCredentials()).has_value(), enabled);
  }

  // Registering the service at start-up reads the kept pair; a store that cannot be read leaves it off.
  void theKeptPairIsReadAsTheServiceIsRegistered_data() {
    QTest::addColumn<bool>("storeAvailable");
    QTest::newRow("store readable") << true;
    QTest::newRow("store unavailable") << false;
  }

  void theKeptPairIsReadAsTheServiceIsRegistered() {
    QFETCH(bool, storeAvailable);
    m_kept->entries.insert(BiometricService::kEmailKey, QStringLiteral("owner@shop.example"));
    m_kept->entries.insert(BiometricService::kTokenKey, QStringLiteral("r-1"));
    m_kept->unavailable = !storeAvailable;
    LogCapture log;
    // The factory runs on the first find below and gives up the test's ownership, so m_service is
    // empty from then on and the reset in cleanup does nothing.
    ServiceLocator::lazyPut<BiometricService>([this] { return m_service.release(); });
    BiometricService* registered = ServiceLocator::find<BiometricService>();
    // Nothing here awaits the read, so its end has to be seen from outside. For an unreadable
    // store, being off is also the starting state and proves nothing; the logged failure shows
    // that the read was tried.
    if (storeAvailable)
      QTRY_VERIFY(registered->isEnabled());
    else
      QTRY_COMPARE(log.linesStartingWith("[BiometricService] Reading the kept sign-in by fingerprint failed:").size(),
                   1);
    QCOMPARE(registered->isEnabled(), storeAvailable);
    // Takes the service out of the global locator so that it does not stay registered for later
    // tests.
    ServiceLocator::remove<BiometricService>();
  }

  void theDeviceIsAskedOnlyWhereItCanBe() {
    // With neither biometrics nor another device check there is nothing to ask, and authenticate
    // must answer no by itself.
    m_platform.biometrics = false;
    m_platform.supported = false;
    QVERIFY(!awaitTask(m_service->isDeviceSupported()));
    QVERIFY(!awaitTask(m_service->authenticate()));
    QVERIFY(m_platform.prompts.isEmpty());  // no prompt on a machine without device authentication

    m_platform.supported = true;  // the device's own PIN or password counts
    QVERIFY(awaitTask(m_service->authenticate()));
    QCOMPARE(m_platform.prompts, QStringList{QStringLiteral("قم بالمسح لتأكيد هويتك")});
    m_platform.confirms = false;
    QVERIFY(!awaitTask(m_service->authenticate(QStringLiteral("قم بتأكيد هويتك لتفعيل البصمة"))));
    m_platform.fails = true;
    QVERIFY(!awaitTask(m_service->authenticate()));  // a platform failure is a no
    // One prompt confirmed, one declined and one that failed; the first attempt, on the
    // unsupported device, added none.
    QCOMPARE(m_platform.prompts.size(), 3);
  }

  void enablingKeepsTheEmailAndARenewalTokenNeverThePassword() {
    // Without a session there is no token to keep, so saving must fail and leave the sign-in off.
    QVERIFY(failureOf(m_service->saveCredentials()));  // nobody signed in
    QVERIFY(!m_service->isEnabled());

    signIn(QStringLiteral("owner@shop.example"));
    QSignalSpy enabled(m_service.get(), &BiometricService::isEnabledChanged);
    awaitTask(m_service->saveCredentials());
    QVERIFY(m_service->isEnabled());
    QCOMPARE(enabled.size(), 1);
    const auto kept = awaitTask(m_service->getCredentials());
    QCOMPARE(kept->email, QStringLiteral("owner@shop.example"));
    QCOMPARE(kept->refreshToken, m_client->auth()->session()->refreshToken);
    // Exactly the e-mail and the token; a further entry would be something kept beyond the pair.
    QCOMPARE(m_kept->entries.keys().size(), 2);
    for (const QString& value : m_kept->entries) QVERIFY(!value.contains(kPassword));

    // Renewals replace the single-use token, so the kept one still renews a session.
    awaitTask(m_client->auth()->refreshSession());
    // The new token reaches the store after the renewal itself has finished, hence the wait.
    QTRY_COMPARE(m_kept->entries.value(BiometricService::kTokenKey), m_client->auth()->session()->refreshToken);
    // Sent straight to the backend, past the client. A status of 200 shows that the kept token had
    // not been spent. The request spends it, so it has to come after the other checks.
    const HttpReply renewed = m_fixture.backend.request(
        "POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
        QJsonDocument(QJsonObject{{"refresh_token", m_kept->entries.value(BiometricService::kTokenKey)}}).toJson());
    QCOMPARE(renewed.status, 200);
    QCOMPARE(renewed.object()["user"].toObject()["email"].toString(), QStringLiteral("owner@shop.example"));
  }

  void anotherAccountsSignInClearsThePair() {
    signIn(QStringLiteral("owner@shop.example"));
    awaitTask(m_service->saveCredentials());
    // Watches from here on, so the change made by saving is not counted. The repeated sign-in must
    // not add a signal, and the other account's sign-in must add one.
    QSignalSpy enabled(m_service.get(), &BiometricService::isEnabledChanged);
    signIn(QStringLiteral("owner@shop.example"));  // the same account again: kept, with the new session's token
    QTRY_COMPARE(m_kept->entries.value(BiometricService::kTokenKey), m_client->auth()->session()->refreshToken);
    QVERIFY(m_service->isEnabled());

    signIn(QStringLiteral("other@shop.example"));
    QTRY_VERIFY(!m_service->isEnabled());
    QVERIFY(m_kept->entries.isEmpty());
    QCOMPARE(enabled.size(), 1);
  }

  void signingOutClearsThePair() {
    signIn(QStringLiteral("owner@shop.example"));
    awaitTask(m_service->saveCredentials());
    awaitTask(m_client->auth()->signOut());
    // Clearing follows the end of the session, not the sign-out call itself, so it is waited for.
    QTRY_VERIFY(!m_service->isEnabled());
    QVERIFY(m_kept->entries.isEmpty());
  }

  // A device whose session is gone (the pair outlived it) signs the kept account in again by the device's check
  // alone; the used token is replaced by the new session's, so the pair works once more.
  void theDevicesCheckSignsTheKeptAccountInAgain() {
    signIn(QStringLiteral("owner@shop.example"));
    awaitTask(m_service->saveCredentials());
    // A second client without a session plays the device after its session was lost, while the
    // pair in m_kept is still there.
    const auto client = m_fixture.client();
    BiometricService again(m_platform, m_kept, *client->auth());
    awaitTask(again.init());
    QVERIFY(again.isEnabled());

    // A declined check must stop before the backend is asked, leaving the client without a
    // session.
    m_platform.confirms = false;
    QVERIFY(!awaitTask(again.signIn()));
    QVERIFY(!client->auth()->session());
    m_platform.confirms = true;
    QVERIFY(awaitTask(again.signIn()));
    QCOMPARE(client->auth()->currentUser()->email, QStringLiteral("owner@shop.example"));
    // Two prompts, the declined and the confirmed one, both with the default reason.
    QCOMPARE(m_platform.prompts, QStringList(2, BiometricService::kDefaultReason));
    // Signing in spent the old token; until the new one is stored, the pair could not be used
    // again.
    QTRY_COMPARE(m_kept->entries.value(BiometricService::kTokenKey), client->auth()->session()->refreshToken);
    QVERIFY(again.isEnabled());
  }

  void aSignInByTheDevicesCheckNeedsAKeptPairTheServerStillTakes() {
    BiometricService again(m_platform, m_kept, *m_client->auth());
    QVERIFY(!awaitTask(again.signIn()));  // nothing kept: nobody is asked
    QVERIFY(m_platform.prompts.isEmpty());

    m_kept->entries.insert(BiometricService::kEmailKey, QStringLiteral("owner@shop.example"));
    // A token the backend did not issue. It is put into the store directly, so init takes the pair
    // as complete and only the server can refuse it.
    m_kept->entries.insert(BiometricService::kTokenKey, QStringLiteral("revoked-token"));
    awaitTask(again.init());
    QVERIFY(again.isEnabled());
    try {
      awaitTask(again.signIn());
      // Reached only when signIn returns instead of throwing.
      QFAIL("a refused token signed in");
    } catch (const AppError& error) {
      QCOMPARE(error.message(), QStringLiteral("انتهت صلاحية الدخول بالبصمة، سجّل الدخول بكلمة المرور"));
    }
    // A refused pair is of no further use: it is dropped and the switch goes off, so the user
    // signs in with the password next time.
    QVERIFY(!again.isEnabled());
    QVERIFY(m_kept->entries.isEmpty());
    QVERIFY(!m_client->auth()->session());
  }

  // The privacy screen offers the switch only where the machine answers that it has device authentication, or where
  // the sign-in is on already (so that it can be turned off).
  void thePrivacySwitchIsOfferedOnlyWhereItCanWork_data() {
    QTest::addColumn<bool>("supported");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("offered");
    QTest::newRow("no device authentication") << false << false << false;
    QTest::newRow("device authentication") << true << false << true;
    // The device answers no here, yet the switch is offered because a pair is kept.
    QTest::newRow("on already") << false << true << true;
  }

  void thePrivacySwitchIsOfferedOnlyWhereItCanWork() {
    QFETCH(bool, supported);
    QFETCH(bool, kept);
    QFETCH(bool, offered);
    m_platform.supported = supported;
    if (kept) {
      m_kept->entries.insert(BiometricService::kEmailKey, QStringLiteral("owner@shop.example"));
      m_kept->entries.insert(BiometricService::kTokenKey, QStringLiteral("r-1"));
    }
    // Must come before the state is built, so that the service already knows whether a pair is
    // kept.
    awaitTask(m_service->init());
    // The other collaborators are null: this test asks for nothing but the biometric answer.
    SecurityPrivacyState privacy(nullptr, m_service.get(), nullptr, nullptr);
    QTRY_COMPARE(privacy.biometricAvailable(), offered);
  }

  // After a session, preferences, device registration and sign-in by fingerprint have all been written, no file in
  // the settings folder holds the password or any token of the session.
  void noFileHoldsThePasswordOrAToken() {
    QTemporaryDir folder;
    // The real keychain outlives the run, so a random name keeps these entries apart from those of
    // other runs.
    const QString service = QStringLiteral("Zelmora Pro tests ") + QUuid::createUuid().toString();
    // Shared by the client, the biometric service and the auth service, so the session and the
    // kept pair go to the same place.
    auto keychain = std::make_shared<KeychainCredentialStore>(service);
    auto client = m_fixture.client(keychain);
    BiometricService biometric(m_platform, keychain, *client->auth());
    KeyValueStore preferences(folder.filePath(QStringLiteral("zelmora.preferences.ini")));
    AuthService auth(*client, &preferences, keychain, nullptr);
    // Asks for the user at the time of each call, so the services built on it now follow the
    // sign-in that comes later.
    const auto store = [&auth] { return auth.activeUserId(); };
    SharedSettingsService shared(client.get(), store);
    SettingsService settings(preferences, shared, auth);
    DeviceRegistryService registry(client.get(), store);
    FakeDeviceInformation information;
    DeviceService device(information, preferences, auth, registry);
    device.init();
    awaitTask(settings.init());

    QStringList secrets{kPassword};
    // The first call that needs the keychain to answer; a machine without one gets a message
    // saying how to run the test.
    try {
      awaitTask(client->auth()->signInWithPassword(QStringLiteral("owner@shop.example"), kPassword));
    } catch (const CredentialStoreError& error) {
      QFAIL(qPrintable(
          QStringLiteral("No Secret Service answered (%1); run through scripts/test.").arg(error.message())));
    }
    // Collected before the renewal below replaces them, so the search covers the tokens of both
    // generations and the password.
    secrets << client->auth()->session()->refreshToken << client->auth()->session()->accessToken;
    // Both spies must exist before auth.init, which sets off registration and loading; a signal
    // sent earlier would be missed.
    QSignalSpy registered(&device, &DeviceService::registrationFinished);
    QSignalSpy loaded(&settings, &SettingsService::storeLoaded);
    awaitTask(auth.init());  // takes the client's session, as start-up does
    QTRY_COMPARE(registered.size(), 1);
    QTRY_COMPARE(loaded.size(), 1);
    awaitTask(biometric.saveCredentials());
    awaitTask(client->auth()->refreshSession());
    secrets << client->auth()->session()->refreshToken << client->auth()->session()->accessToken;
    // Waits until the renewed token has been stored, so that the search starts after the last
    // write.
    QTRY_COMPARE(awaitTask(keychain->read(BiometricService::kTokenKey)), client->auth()->session()->refreshToken);
    // Settings may still be held in memory; this puts them into the file that is about to be
    // searched.
    preferences.sync();

    int files = 0;
    // Hidden files and subfolders are included, since a secret there would count as much.
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QByteArray content = file.readAll();
      ++files;
      for (const QString& secret : secrets) QVERIFY2(!content.contains(secret.toUtf8()), qPrintable(file.fileName()));
    }
    // An empty folder would pass the loop without a check. This and the device id below show that
    // the settings were really written there.
    QVERIFY(files > 0);
    QVERIFY(preferences.contains(QStringLiteral("unique_device_id")));
    // Removes the kept pair from the real keychain and ends the session on the backend.
    awaitTask(biometric.clearCredentials());
    awaitTask(client->auth()->signOut());
  }

 private:
  void signIn(const QString& email) { awaitTask(m_client->auth()->signInWithPassword(email, kPassword)); }

  // Members are destroyed in reverse order, so the service goes before the client, store and
  // device check it works with, and the backend goes last. Keep this order when adding members.
  BackendClientFixture m_fixture;
  FakeDeviceAuthentication m_platform;
  // Shared with the service, so a test can prepare the entries beforehand and see what the service
  // wrote or cleared.
  std::shared_ptr<MemoryCredentialStore> m_kept;
  std::unique_ptr<BackendClient> m_client;
  std::unique_ptr<BiometricService> m_service;
};

QTEST_GUILESS_MAIN(BiometricServiceTest)
#include "tst_biometric_service.moc"
