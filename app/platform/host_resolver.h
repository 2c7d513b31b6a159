#pragma once

#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <chrono>

#include "app_export.h"

// Name resolution of the operating system, for the reachability probe. Services take one at construction, so
// tests can answer lookups themselves.
class APP_EXPORT HostResolver {
 public:
  virtual ~HostResolver() = default;

  // The addresses of `host`, possibly none. Throws HostLookupError when the lookup fails or has not answered
  // within `timeout`.
  virtual QCoro::Task<QList<QHostAddress>> lookup(QString host, std::chrono::milliseconds timeout) = 0;
};
