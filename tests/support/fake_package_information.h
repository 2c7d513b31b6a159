#pragma once

#include <QString>

#include "platform/package_information.h"

// The running program's version as the test sets it.
class FakePackageInformation : public PackageInformation {
 public:
  QString version() const override { return versionText; }
  QString buildNumber() const override { return buildNumberText; }

  QString versionText = QStringLiteral("1.0.11");
  QString buildNumberText = QStringLiteral("15");
};
