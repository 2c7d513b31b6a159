#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "backend_client_fixture.h"
#include "platform/key_value_store.h"
#include "services/auth/auth_service.h"
#include "services/localdb/local_db_service.h"

// One installation of the program against the test backend, built as start-up builds it: a backend client with
// the given credential store (in memory unless given), a preferences file and a local store in a folder of its own,
// and the account service over them.
class AuthDevice {
 public:
  explicit AuthDevice(const BackendClientFixture& fixture, std::shared_ptr<CredentialStore> credentials = nullptr);
  ~AuthDevice();

  // What start-up does: takes back the kept session, then runs the account service's init().
  void start();
  // start(), then a sign-in; the refusal, none when signed in.
  std::optional<QString> startSignedIn(const QString& email, const QString& password);
  // The next start of the program on this device: new objects over the same files and credentials, then start().
  void restart();
  // New objects over the same files and credentials, nothing started: a test starts them its own way.
  void rebuild();
  QString preferencesPath() const;

  std::shared_ptr<CredentialStore> credentials;
  std::unique_ptr<BackendClient> client;
  std::unique_ptr<KeyValueStore> preferences;
  std::unique_ptr<LocalDbService> localDb;
  std::unique_ptr<AuthService> auth;

 private:
  void build();
  void tearDown();

  const BackendClientFixture& m_fixture;
  QTemporaryDir m_folder;
};
