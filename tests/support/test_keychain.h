#pragma once

#include <QString>
#include <memory>

#include "platform/keychain_credential_store.h"

// A credential store of its own in the real Secret Service that scripts/test starts: its entries stay apart from
// other tests, other runs and the user's own keyring.
std::shared_ptr<KeychainCredentialStore> testKeychain();

// Empty when a Secret Service answers; otherwise why not, for the test to fail with.
QString keychainUnavailable();
