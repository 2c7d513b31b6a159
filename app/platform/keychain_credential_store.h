#pragma once

#include <QString>

#include "app_export.h"
#include "platform/credential_store.h"

// The credential store of the operating system through qtkeychain: the Secret Service on Linux, the Credential
// Manager on Windows, the Keychain on macOS. Entries are grouped under `serviceName`. The library's plain-text
// fallback stays off: where no store answers, every operation fails instead of writing secrets to a file.
class APP_EXPORT KeychainCredentialStore : public CredentialStore {
 public:
  explicit KeychainCredentialStore(QString serviceName = QStringLiteral("Zelmora Pro"));

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<void> write(QString key, QString value) override;
  QCoro::Task<void> remove(QString key) override;

 private:
  QString m_serviceName;
};
