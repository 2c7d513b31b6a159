#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "app_export.h"
#include "data/models/accounts/user_device_model.h"
#include "services/remote/remote_call.h"

class BackendClient;

// The store's registry of devices on the backend (`user_devices`, one row per store and device). Errors reach the
// caller.
class APP_EXPORT DeviceRegistryService : public QObject {
  Q_OBJECT

 public:
  DeviceRegistryService(BackendClient* client, RemoteCall::StoreId storeId, QObject* parent = nullptr);

  QCoro::Task<QList<UserDeviceModel>> getUserDevices(QString userId);
  QCoro::Task<void> registerDevice(UserDeviceModel device);
  // Removes the device's row from the signed-in store's registry (device management); other stores keep theirs.
  QCoro::Task<void> unregisterDevice(QString deviceId);

 private:
  QPointer<BackendClient> m_client;
  RemoteCall::StoreId m_storeId;
};
