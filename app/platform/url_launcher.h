#pragma once

#include <QUrl>

#include "app_export.h"

// Hands an address to the program the system chose for it (the browser for a web link). Services take one at
// construction, so tests can see what would have been opened.
class APP_EXPORT UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;

  // False when no program took the address.
  virtual bool open(const QUrl& url) = 0;
};
