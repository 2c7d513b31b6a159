/*
 * Stores each account's device list as compact JSON text in the key-value store, under a key built
 * from the account id.
 */
#include "services/devices/device_list_cache.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "platform/key_value_store.h"

namespace {
QString keyOf(const QString& accountId) {
  return DeviceListCache::kKeyPrefix + QLatin1Char('_') + accountId;
}
}  // namespace

QList<UserDeviceModel> DeviceListCache::read(const QString& accountId) const {
  QList<UserDeviceModel> devices;
  if (accountId.isEmpty()) return devices;
  // A missing or malformed value parses to an empty array, so it reads as an empty list.
  const QJsonArray rows = QJsonDocument::fromJson(m_store.value(keyOf(accountId)).toString().toUtf8()).array();
  for (const QJsonValue& row : rows) {
    if (row.isObject()) devices << UserDeviceModel::fromMap(row.toObject());
  }
  return devices;
}

void DeviceListCache::write(const QString& accountId, const QList<UserDeviceModel>& devices) {
  // An empty id would give a key that belongs to no account, so nothing is stored.
  if (accountId.isEmpty()) return;
  QJsonArray rows;
  for (const UserDeviceModel& device : devices) rows << device.toMap();
  m_store.setValue(keyOf(accountId), QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
}

void DeviceListCache::clear() {
  for (const QString& key : m_store.keys()) {
    // The prefix matches the lists of all accounts and spares other keys.
    if (key.startsWith(kKeyPrefix)) m_store.remove(key);
  }
}
