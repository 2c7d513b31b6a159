#pragma once

#include <QCoroTask>
#include <QHash>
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

  enum class Saved {
    Yes,
    Refused,  // the backend's rights refused it (42501): sending it again changes nothing
    NotSent,  // no signed-in store, no answer or another failure: it may be sent again later
  };

  // None without a signed-in store, without a row, or on failure.
  QCoro::Task<std::optional<QString>> getSetting(QString key);
  // Every row of the signed-in store, by key, in one request; none without a signed-in store or on failure.
  QCoro::Task<std::optional<QHash<QString, QString>>> getSettings();
  QCoro::Task<Saved> saveSetting(QString key, QString value);

 private:
  QPointer<BackendClient> m_client;
  RemoteCall::StoreId m_storeId;
};
