#pragma once

#include <QString>

#include "app_export.h"

// The running program's own version, as its package states it. Services take one at construction.
class APP_EXPORT PackageInformation {
 public:
  virtual ~PackageInformation() = default;

  virtual QString version() const = 0;      // "1.0.11"
  virtual QString buildNumber() const = 0;  // "15"; empty when the package has none
};

// The version compiled into this build: the version, "+" and the build number ("1.0.11+15").
APP_EXPORT QString buildVersion();
