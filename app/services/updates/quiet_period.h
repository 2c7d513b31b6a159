#pragma once

#include <QString>

#include "app_export.h"

// After "remind me later" an optional update of that version is not offered by the automatic checks for 24 hours.
namespace QuietPeriod {

constexpr qint64 kLengthMs = 24LL * 60 * 60 * 1000;

// Whether the automatic prompt for `releaseVersion` stays quiet at `nowMs`, given the version last postponed and
// when (milliseconds since the epoch, 0 for never). Only the same version, written exactly alike, is quiet. A
// postponement dated after now (the clock was set back) does not silence it.
APP_EXPORT bool isQuiet(const QString& postponedVersion, qint64 postponedAtMs, const QString& releaseVersion,
                        qint64 nowMs);

}  // namespace QuietPeriod
