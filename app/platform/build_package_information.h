#pragma once

#include "app_export.h"
#include "platform/package_information.h"

// The version and build number that CMake compiled into this build (the project's VERSION and
// ZELMORA_BUILD_NUMBER): a desktop program is its own package.
class APP_EXPORT BuildPackageInformation : public PackageInformation {
 public:
  QString version() const override;
  QString buildNumber() const override;
};
