#pragma once

#include <QString>

#include "app_export.h"

// What the operating system tells about this machine. Services take one at construction.
class APP_EXPORT DeviceInformation {
 public:
  virtual ~DeviceInformation() = default;

  // The computer's name as its owner sees it; empty when the system gives none.
  virtual QString computerName() const = 0;
};
