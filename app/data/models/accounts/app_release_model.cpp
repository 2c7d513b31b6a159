/*
 * Builds a release from a backend row, strict about the type of the build number but lenient about
 * the active flag.
 */
#include "data/models/accounts/app_release_model.h"

#include "core/errors.h"
#include "data/models/record_map.h"

using namespace RecordMap;

AppReleaseModel AppReleaseModel::fromMap(const QJsonObject& map) {
  // The build number is not kept, but a row whose build number is not a number is malformed.
  const QJsonValue buildNumber = map.value(QLatin1String("build_number"));
  // Any JSON number passes, so 42 is accepted while the text "42" throws; a missing field is let
  // through.
  if (!isAbsent(buildNumber) && !buildNumber.isDouble())
    throw DataFormatError(QStringLiteral("The field \"build_number\" must be a number"));
  // A missing, null or non-boolean value leaves the release active, even the text "false" or the
  // number 0.
  const QJsonValue active = map.value(QLatin1String("is_active"));
  return AppReleaseModel{
      .version = text(map, "version", QString()),
      .title = text(map, "title", QStringLiteral("تحديث جديد متوفر للتطبيق")),
      .releaseNotes = text(map, "release_notes", QString()),
      .downloadUrl = text(map, "download_url", QString()),
      .isMandatory = trueOnlyFlag(map, "is_mandatory"),
      .minSupportedVersion = text(map, "min_supported_version"),
      .isActive = !(active.isBool() && !active.toBool()),
  };
}
