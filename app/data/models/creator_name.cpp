#include "data/models/creator_name.h"

#include <optional>

#include "data/models/record_map.h"

QString extractCreatorName(const QJsonObject& map) {
  std::optional<QString> name;
  if (const QJsonValue creator = map.value(QLatin1String("creator")); creator.isObject()) {
    const QJsonObject creatorRow = creator.toObject();
    name = RecordMap::text(creatorRow, "full_name");
    if (name) name = name->trimmed();
    if (!name || name->isEmpty()) {
      const std::optional<QString> email = RecordMap::text(creatorRow, "email");
      if (email && email->contains(u'@')) name = email->section(u'@', 0, 0).trimmed();
    }
  }
  const std::optional<QString> stored = RecordMap::text(map, "created_by_name");
  if (!name && stored && !stored->trimmed().isEmpty()) name = stored->trimmed();
  return name && !name->isEmpty() ? *name : QStringLiteral("المدير");
}
