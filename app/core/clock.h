#pragma once

#include <QDateTime>

#include "app_export.h"

// The one source of the current time. Tests fix it or move it forward so that timed rules run without sleeping.
class APP_EXPORT Clock {
 public:
  static QDateTime now();     // local time
  static QDateTime nowUtc();  // the same instant in UTC

  // Test hooks: pin the clock to an instant, move a pinned clock forward, or return to the system clock.
  static void setFixed(const QDateTime& instant);
  static void advance(qint64 milliseconds);
  static void reset();
};
