#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "app_export.h"
#include "services/remote/remote_call.h"

class BackendClient;

// The settings a store shares between its devices, as key and text value rows of `system_settings` on the backend.
// Nothing is sent or read without a signed-in store; failures are logged, never passed on.
class APP_EXPORT SharedSettingsService : public QObject {
  Q_OBJECT

 public:
  SharedSettingsService(BackendClient* client, RemoteCall::StoreId storeId, QObject* parent = nullptr);

  // None without a signed-in store, without a row, or on failure.
  QCoro::Task<std::optional<QString>> getSetting(QString key);
  // True when the backend stored the value; false without a signed-in store or on failure, so the caller can try
  // again later.
  QCoro::Task<bool> saveSetting(QString key, QString value);

 private:
  QPointer<BackendClient> m_client;
  RemoteCall::StoreId m_storeId;
};
