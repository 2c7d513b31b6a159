/*
 * Looks the account service up once, when a callable is made, and asks it for the permission
 * afresh at each call; grants builds on check.
 */
#include "startup/account_permissions.h"

#include <QPointer>

#include "core/service_locator.h"
#include "services/auth/auth_service.h"

namespace AccountPermissions {

std::function<bool(const QString&)> check() {
  const QPointer<AuthService> auth = ServiceLocator::findIfRegistered<AuthService>();
  return [auth](const QString& permission) { return auth && auth->hasPermission(permission); };
}

std::function<bool()> grants(QString permission) {
  return [held = check(), permission = std::move(permission)] { return held(permission); };
}

}  // namespace AccountPermissions
