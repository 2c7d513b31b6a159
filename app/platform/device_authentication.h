#pragma once

#include <QCoroTask>
#include <QString>

#include "app_export.h"

// The operating system's check that the person at the machine is its owner (fingerprint, face or PIN), for signing
// in again without typing. Services take one at construction, so tests can answer it themselves.
class APP_EXPORT DeviceAuthentication {
 public:
  virtual ~DeviceAuthentication() = default;

  // Whether a biometric sensor is enrolled and usable.
  virtual QCoro::Task<bool> canCheckBiometrics() = 0;
  // Whether the machine offers any device authentication (biometrics or the device's own PIN or password).
  virtual QCoro::Task<bool> isDeviceSupported() = 0;
  // Asks the user to confirm, showing `reason`; true when confirmed. Throws AppError when the platform fails.
  virtual QCoro::Task<bool> authenticate(QString reason) = 0;
};
