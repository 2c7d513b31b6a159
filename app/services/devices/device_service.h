#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "app_export.h"

// This device as the backend's device registry knows it. The registration sets its invoice prefix.
class APP_EXPORT DeviceService : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // This device's invoice prefix, read as stored (not trimmed); none until the device is registered.
  std::optional<QString> devicePrefix;
};
