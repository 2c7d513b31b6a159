#pragma once

#include <QtGlobal>
#include <optional>

#include "app_export.h"

// The local zone's offset from UTC, in seconds, remembered per UTC day so that converting between local wall-clock
// times and instants does not ask the C library (which re-reads the zone) each time. It answers only where the answer
// is plain: none on a day with a summer-time change, within a day of one for wall-clock times (which may be skipped
// or repeated), or outside 1970-2037. Callers then convert through QDateTime, which reads the same C library.
// The remembered offsets are dropped every minute, so a change of the system zone is seen within a minute.
namespace LocalOffsetCache {
// The offset in force at an instant (seconds since the epoch).
APP_EXPORT std::optional<int> atInstant(qint64 utcSeconds);
// The offset of a local wall-clock time (seconds since the epoch as if it were UTC) when exactly one instant has it.
APP_EXPORT std::optional<int> ofWallClock(qint64 wallSeconds);
}  // namespace LocalOffsetCache
