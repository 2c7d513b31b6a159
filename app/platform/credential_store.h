#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "app_export.h"

// Secrets kept by the operating system between runs (the signed-in session, saved sign-in details). Services take
// one at construction, so tests can give them a store of their own.
class APP_EXPORT CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The value stored under `key`, none when there is none. Every operation throws CredentialStoreError when the
  // store does not answer.
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<void> write(QString key, QString value) = 0;
  // Removing a key that is not there is not an error.
  virtual QCoro::Task<void> remove(QString key) = 0;
};
