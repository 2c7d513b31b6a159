#pragma once

#include <QString>
#include <functional>

#include "app_export.h"

// The signed-in account's permission checks as the screen controllers take them among their services. The account
// service registered when a check is made is the one it asks, through a guard: once that service is gone, every
// permission is refused.
namespace AccountPermissions {

// Whether the account holds the permission named at each call.
APP_EXPORT std::function<bool(const QString&)> check();
// Whether the account holds `permission`.
APP_EXPORT std::function<bool()> grants(QString permission);

}  // namespace AccountPermissions
