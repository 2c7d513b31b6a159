#include "core/clock.h"

#include <optional>

namespace {
std::optional<QDateTime>& fixedInstant() {
  static std::optional<QDateTime> instant;
  return instant;
}
}  // namespace

QDateTime Clock::now() {
  return fixedInstant() ? fixedInstant()->toLocalTime() : QDateTime::currentDateTime();
}

QDateTime Clock::nowUtc() {
  return fixedInstant() ? fixedInstant()->toUTC() : QDateTime::currentDateTimeUtc();
}

void Clock::setFixed(const QDateTime& instant) {
  fixedInstant() = instant;
}

void Clock::advance(qint64 milliseconds) {
  if (fixedInstant()) fixedInstant() = fixedInstant()->addMSecs(milliseconds);
}

void Clock::reset() {
  fixedInstant().reset();
}
