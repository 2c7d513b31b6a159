#include "auth_device.h"

#include "await_task.h"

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
  tearDown();
  build();
  start();
}

QString AuthDevice::preferencesPath() const {
  return m_folder.filePath(QStringLiteral("preferences.ini"));
}
