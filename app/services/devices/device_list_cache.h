#pragma once

#include <QList>
#include <QString>

#include "app_export.h"
#include "data/models/accounts/user_device_model.h"

class KeyValueStore;

// The store's device list as device management last fetched it, kept per signed-in account under
// "cached_user_devices_" + the account id so that another account on this device never sees it; DeviceService
// removes every account's list when the session ends.
class APP_EXPORT DeviceListCache {
 public:
  static inline const QString kKeyPrefix = QStringLiteral("cached_user_devices");

  explicit DeviceListCache(KeyValueStore& store) : m_store(store) {}

  // The account's list; empty when none is kept or it cannot be read.
  QList<UserDeviceModel> read(const QString& accountId) const;
  void write(const QString& accountId, const QList<UserDeviceModel>& devices);
  void clear();

 private:
  KeyValueStore& m_store;
};
