#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

// A registered device of a store account (backend table "user_devices"). devicePrefix is the device's invoice
// prefix. The last login is held in local time and sent in UTC.
struct APP_EXPORT UserDeviceModel {
  std::optional<QString> id;
  QString userId;
  QString deviceId;
  std::optional<QString> deviceName;
  std::optional<DateTime> lastLogin;
  std::optional<QString> devicePrefix;

  static UserDeviceModel fromMap(const QJsonObject& map);
  QJsonObject toMap() const;
};
