/*
 * Creates credential stores for tests and checks by a real write and removal whether the keychain
 * answers at all.
 */
#include "test_keychain.h"

#include <QUuid>

#include "await_task.h"
#include "core/errors.h"

// The random UUID gives each call its own service name, so two stores never share entries, even
// within one run.
std::shared_ptr<KeychainCredentialStore> testKeychain() {
  return std::make_shared<KeychainCredentialStore>(QStringLiteral("Zelmora Pro tests ") +
                                                   QUuid::createUuid().toString(QUuid::WithoutBraces));
}

QString keychainUnavailable() {
  try {
    const auto probe = testKeychain();
    awaitTask(probe->write(QStringLiteral("probe"), QStringLiteral("1")));
    awaitTask(probe->remove(QStringLiteral("probe")));
  } catch (const CredentialStoreError& error) {
    return QStringLiteral(
               "No credential store answers (%1). The tests need a Secret Service: run them through "
               "scripts/test, which starts one.")
        .arg(error.message());
  }
  return {};
}
