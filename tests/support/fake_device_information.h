#pragma once

#include <QString>

#include "platform/device_information.h"

// The machine as the test names it.
class FakeDeviceInformation : public DeviceInformation {
 public:
  QString computerName() const override { return name; }

  QString name = QStringLiteral("كاشير 1");
};
