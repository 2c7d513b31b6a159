/*
 * Serves credential operations from a hash: each looks at `unavailable` first, so a failing write
 * or remove leaves `entries` as it was, and a key that is missing reads as nullopt, not as an
 * error.
 */
#include "memory_credential_store.h"

#include "core/errors.h"

namespace {
CredentialStoreError noStore() {
  return CredentialStoreError(QStringLiteral("no credential store in this test"));
}
}  // namespace

QCoro::Task<std::optional<QString>> MemoryCredentialStore::read(QString key) {
  if (unavailable) throw noStore();
  if (!entries.contains(key)) co_return std::nullopt;
  co_return entries.value(key);
}

QCoro::Task<void> MemoryCredentialStore::write(QString key, QString value) {
  if (unavailable) throw noStore();
  entries.insert(key, value);
  co_return;
}

QCoro::Task<void> MemoryCredentialStore::remove(QString key) {
  if (unavailable) throw noStore();
  entries.remove(key);
  co_return;
}
