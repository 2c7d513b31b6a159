#pragma once

#include <QStringList>

#include "core/errors.h"
#include "platform/device_authentication.h"

// Device authentication answered by the test: what the machine offers, the person's answer, or a platform failure.
// Every prompt that would have been shown is kept with its reason.
class FakeDeviceAuthentication : public DeviceAuthentication {
 public:
  QCoro::Task<bool> canCheckBiometrics() override { co_return biometrics; }
  QCoro::Task<bool> isDeviceSupported() override { co_return supported; }
  QCoro::Task<bool> authenticate(QString reason) override {
    prompts << reason;
    if (fails) throw AppError(QStringLiteral("sensor not available"));
    co_return confirms;
  }

  bool biometrics = true;
  bool supported = true;
  bool confirms = true;
  bool fails = false;
  QStringList prompts;
};
