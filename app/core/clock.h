#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <chrono>
#include <functional>

#include "app_export.h"

// The one source of the current time, and of the timers of timed rules (budgets, minimum durations, pauses). Tests
// fix it and move it forward, so that the timed rules run without sleeping: while the clock is fixed, a timer fires
// when `advance` carries the clock past its deadline, in the next pass of the event loop.
class APP_EXPORT Clock {
 public:
  static QDateTime now();     // local time
  static QDateTime nowUtc();  // the same instant in UTC

  // Calls `action` once `delay` has passed, unless `context` is gone by then.
  static void singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> action);
  // Completes once `delay` has passed.
  static QCoro::Task<void> sleep(std::chrono::milliseconds delay);

  // Test hooks: pin the clock to an instant, move a pinned clock forward, or return to the system clock.
  static void setFixed(const QDateTime& instant);
  static void advance(qint64 milliseconds);
  static void reset();
};
