#pragma once

#include "app_export.h"
#include "platform/device_information.h"

// The machine's host name (QSysInfo), which is the computer name on Windows and Linux alike.
class APP_EXPORT SystemDeviceInformation : public DeviceInformation {
 public:
  QString computerName() const override;
};
