/*
 * Tests for an exact version match, then a window open at its end: at 24 hours elapsed quiet is
 * over.
 */
#include "services/updates/quiet_period.h"

bool QuietPeriod::isQuiet(const QString& postponedVersion, qint64 postponedAtMs, const QString& releaseVersion,
                          qint64 nowMs) {
  if (postponedVersion != releaseVersion) return false;
  const qint64 elapsed = nowMs - postponedAtMs;
  return elapsed >= 0 && elapsed < kLengthMs;
}
