#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "app_export.h"
#include "services/remote/remote_call.h"

class BackendClient;

// Empties chosen groups of the store's data on the backend, as the backend procedure `reset_store_data` in one
// transaction; the backend lets only the store's owner.
class APP_EXPORT StoreResetService : public QObject {
  Q_OBJECT

 public:
  StoreResetService(BackendClient* client, RemoteCall::StoreId storeId, QObject* parent = nullptr);

  // None on success, else the text to show.
  QCoro::Task<std::optional<QString>> resetAllData(bool persons, bool products, bool transactions);

 private:
  QPointer<BackendClient> m_client;
  RemoteCall::StoreId m_storeId;
};
