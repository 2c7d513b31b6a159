/*
 * Both overloads go through one template, so a record's map and its stored fields resolve the
 * author by the same steps.
 */
#include "data/models/creator_name.h"

#include <optional>

#include "data/models/record_map.h"

namespace {

template <typename Map>
QString creatorNameOf(const Map& map) {
  // Stays unset until a source gives a text, and the stored name is tried only while it is unset.
  std::optional<QString> name;
  if (const auto creatorRow = RecordMap::object(map, "creator")) {
    name = RecordMap::text(*creatorRow, "full_name");
    if (name) name = name->trimmed();
    if (!name || name->isEmpty()) {
      const std::optional<QString> email = RecordMap::text(*creatorRow, "email");
      // Takes what stands before the first "@"; a text without "@" is not taken for an e-mail.
      if (email && email->contains(u'@')) name = email->section(u'@', 0, 0).trimmed();
    }
  }
  const std::optional<QString> stored = RecordMap::text(map, "created_by_name");
  if (!name && stored && !stored->trimmed().isEmpty()) name = stored->trimmed();
  return name && !name->isEmpty() ? *name : QStringLiteral("المدير");
}

}  // namespace

QString extractCreatorName(const QJsonObject& map) {
  return creatorNameOf(map);
}

QString extractCreatorName(const StoredFields& map) {
  return creatorNameOf(map);
}
