/*
 * Creates, starts and releases the objects of one installation. build() makes them in order of
 * dependence and tearDown() releases them in reverse; rebuild() and restart() run the two in turn
 * while the credentials and the folder stay, which is how a session and files outlive the objects.
 */
#include "auth_device.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>
#include <algorithm>

#include "await_task.h"

// Inside the initializer the name means the parameter, which is tested for null before it is
// moved. The fixture is kept by reference and must outlive the device.
AuthDevice::AuthDevice(const BackendClientFixture& fixture, std::shared_ptr<CredentialStore> credentials)
    : credentials(credentials ? std::move(credentials) : std::make_shared<MemoryCredentialStore>()),
      m_fixture(fixture) {
  build();
}

AuthDevice::~AuthDevice() {
  tearDown();
}

void AuthDevice::build() {
  client = m_fixture.client(credentials);
  preferences = std::make_unique<KeyValueStore>(preferencesPath());
  localDb = std::make_unique<LocalDbService>(m_folder.filePath(QStringLiteral("local.sqlite")));
  localDb->init();
  auth = std::make_unique<AuthService>(*client, preferences.get(), credentials, localDb.get());
}

void AuthDevice::tearDown() {
  // Work the account goes on with in the background (a kept session's profile reload) ends before its objects do:
  // a request whose manager goes away never resumes its caller.
  if (client) {
    // Only unfinished replies count, since finished ones may still be children of the manager;
    // with no replies the condition holds at once.
    const QNetworkAccessManager* network = client->transport()->network();
    QVERIFY2(QTest::qWaitFor([network] {
               const QList<QNetworkReply*> replies = network->findChildren<QNetworkReply*>();
               return std::ranges::all_of(replies, [](const QNetworkReply* reply) { return reply->isFinished(); });
             }),
             "a request of the device is still waiting for the backend");
  }
  // The account service goes first because it was built over the other three objects.
  auth.reset();
  if (localDb) localDb->onClose();
  localDb.reset();
  if (preferences) preferences->sync();
  preferences.reset();
  client.reset();
}

void AuthDevice::start() {
  awaitTask(client->auth()->recoverSession());
  awaitTask(auth->init());
}

std::optional<QString> AuthDevice::startSignedIn(const QString& email, const QString& password) {
  start();
  return awaitTask(auth->login(email, password));
}

void AuthDevice::restart() {
  rebuild();
  start();
}

void AuthDevice::rebuild() {
  // The old objects let go of the preferences file and the database before new ones open the same
  // paths.
  tearDown();
  build();
}

QString AuthDevice::preferencesPath() const {
  return m_folder.filePath(QStringLiteral("preferences.ini"));
}
