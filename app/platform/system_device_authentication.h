#pragma once

#include "app_export.h"
#include "platform/device_authentication.h"

// Device authentication of the desktop. A Linux desktop has no general facility that every machine offers, so it
// reports none: nothing is supported and nobody is ever asked.
class APP_EXPORT SystemDeviceAuthentication : public DeviceAuthentication {
 public:
  QCoro::Task<bool> canCheckBiometrics() override;
  QCoro::Task<bool> isDeviceSupported() override;
  QCoro::Task<bool> authenticate(QString reason) override;
};
