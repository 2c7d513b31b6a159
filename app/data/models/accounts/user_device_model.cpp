/*
 * Converts a device between its backend row and the struct, shifting the last login to local time
 * on reading and back to UTC on writing.
 */
#include "data/models/accounts/user_device_model.h"

#include "data/models/record_map.h"

using namespace RecordMap;

UserDeviceModel UserDeviceModel::fromMap(const QJsonObject& map) {
  UserDeviceModel device{
      .id = strictText(map, "id"),
      .userId = strictText(map, "user_id", QString()),
      .deviceId = strictText(map, "device_id", QString()),
      .deviceName = strictText(map, "device_name"),
  };
  device.devicePrefix = strictText(map, "device_prefix");
  if (const auto lastLogin = strictDate(map, "last_login")) device.lastLogin = lastLogin->toLocal();
  return device;
}

QJsonObject UserDeviceModel::toMap() const {
  // A device without a login is written with a null last_login, not with the current time. An
  // unset name or prefix is likewise passed through orNull.
  QJsonObject map{
      {"user_id", userId},
      {"device_id", deviceId},
      {"device_name", orNull(deviceName)},
      {"last_login", lastLogin ? QJsonValue(lastLogin->toUtc().toIsoString()) : QJsonValue()},
      {"device_prefix", orNull(devicePrefix)},
  };
  putWhenSet(map, "id", id);
  return map;
}
