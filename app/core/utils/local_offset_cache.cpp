#include "core/utils/local_offset_cache.h"

#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>
#include <mutex>

#ifdef Q_OS_WIN
#include <time.h>
#endif

namespace LocalOffsetCache {
namespace {
constexpr qint64 kSecondsPerDay = 24 * 60 * 60;
// The days kept; times outside them convert through QDateTime.
constexpr qint64 kFirstDay = 0;     // 1970-01-01
constexpr qint64 kLastDay = 24836;  // 2037-12-31
constexpr int kUnknown = std::numeric_limits<int>::min();
constexpr int kChanges = kUnknown + 1;  // the offset changes during the day

// A zone never changes its offset and back again within a day, so one offset at both ends of a day holds all day.
struct Days {
  std::array<std::atomic<int>, kLastDay - kFirstDay + 1> offsets;
  std::atomic<qint64> filledInMinute{-1};
  std::mutex refreshing;
};

Days& days() {
  static Days instance;
  return instance;
}

// Asked at every time converted (twice a document when a table is read), so the cheapest clock serves: a minute needs
// no finer one than the system's coarse clock, read without asking the processor's counter.
qint64 currentMinute() {
#ifdef Q_OS_LINUX
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return now.tv_sec / 60;
#else
  return std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

// The C library's view of the system zone: read again, and asked for the offset at an instant.
void rereadSystemZone() {
#ifdef Q_OS_WIN
  _tzset();
#else
  tzset();
#endif
}

int systemOffsetAt(qint64 utcSeconds) {
  const time_t instant = time_t(utcSeconds);
  tm fields{};
#ifdef Q_OS_WIN
  // The local wall clock read back as if it were UTC, less the instant.
  localtime_s(&fields, &instant);
  return int(_mkgmtime(&fields) - instant);
#else
  localtime_r(&instant, &fields);
  return int(fields.tm_gmtoff);
#endif
}

void refreshEveryMinute(Days& cache) {
  const qint64 minute = currentMinute();
  if (cache.filledInMinute.load(std::memory_order_acquire) == minute) return;
  const std::lock_guard lock(cache.refreshing);
  if (cache.filledInMinute.load(std::memory_order_relaxed) == minute) return;
  rereadSystemZone();
  for (std::atomic<int>& offset : cache.offsets) offset.store(kUnknown, std::memory_order_relaxed);
  cache.filledInMinute.store(minute, std::memory_order_release);
}

qint64 dayOf(qint64 seconds) {
  return seconds >= 0 ? seconds / kSecondsPerDay : (seconds - kSecondsPerDay + 1) / kSecondsPerDay;
}

// The offset held through the whole UTC day, kChanges when it changes that day, kUnknown outside the days kept.
int offsetOfDay(Days& cache, qint64 day) {
  if (day < kFirstDay || day > kLastDay) return kUnknown;
  std::atomic<int>& slot = cache.offsets[std::size_t(day - kFirstDay)];
  int offset = slot.load(std::memory_order_relaxed);
  if (offset == kUnknown) {
    const int atStart = systemOffsetAt(day * kSecondsPerDay);
    offset = atStart == systemOffsetAt((day + 1) * kSecondsPerDay - 1) ? atStart : kChanges;
    slot.store(offset, std::memory_order_relaxed);
  }
  return offset;
}

std::optional<int> plain(int offset) {
  return offset == kUnknown || offset == kChanges ? std::nullopt : std::optional<int>(offset);
}
}  // namespace

std::optional<int> atInstant(qint64 utcSeconds) {
  Days& cache = days();
  refreshEveryMinute(cache);
  return plain(offsetOfDay(cache, dayOf(utcSeconds)));
}

// Offsets are less than a day, so the instants that could show this wall-clock time lie within a day of it; when one
// offset holds over all of them the time is neither skipped nor repeated.
std::optional<int> ofWallClock(qint64 wallSeconds) {
  Days& cache = days();
  refreshEveryMinute(cache);
  const qint64 firstDay = dayOf(wallSeconds - kSecondsPerDay);
  const int offset = offsetOfDay(cache, firstDay);
  for (qint64 day = firstDay + 1; day <= dayOf(wallSeconds + kSecondsPerDay); ++day)
    if (offsetOfDay(cache, day) != offset) return std::nullopt;
  return plain(offset);
}

}  // namespace LocalOffsetCache
