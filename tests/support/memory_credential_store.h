#pragma once

#include <QHash>
#include <QString>

#include "platform/credential_store.h"

// A credential store in memory for tests: it keeps what is written, or, while `unavailable`, fails every operation
// as a machine without a credential store does.
class MemoryCredentialStore : public CredentialStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<void> write(QString key, QString value) override;
  QCoro::Task<void> remove(QString key) override;

  QHash<QString, QString> entries;
  bool unavailable = false;
};
