#pragma once

#include <QString>

#include "app_export.h"

// Release versions as the releases table writes them: "1.0.12", "v1.2", "1.0.11+16" (a build number after "+"),
// possibly in Arabic-Indic digits.
namespace ReleaseVersion {

// The Arabic-Indic digits (U+0660 to U+0669) as 0 to 9; no other digits change.
APP_EXPORT QString normalizeDigits(QString text);

// Whether `candidate` is a later release than `reference`: the first three dot-separated numbers decide (letters
// are ignored, a missing or unreadable number counts 0, numbers after the third are ignored), then the build
// numbers (0 when absent). An empty candidate is never later; anything is later than an empty reference.
APP_EXPORT bool isNewer(const QString& candidate, const QString& reference);

// The version without its build number: the text before the first "+".
APP_EXPORT QString withoutBuildNumber(const QString& version);

// Whether a release describes this build: both trimmed, without one leading "v" or "V" and without their build
// numbers, are the same text, and not empty. Digits are compared as written.
APP_EXPORT bool describesBuild(const QString& releaseVersion, const QString& build);

}  // namespace ReleaseVersion
