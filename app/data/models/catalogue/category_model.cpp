/*
 * Reads a category from either a JSON map or stored fields and writes it back as a map. Both
 * factories call one template, so a default or type rule changed there applies to both sources.
 */
#include "data/models/catalogue/category_model.h"

#include "data/models/record_map.h"

using namespace RecordMap;

namespace {

// The one reader of the record, for its map and for its stored document's fields alike.
template <typename Map>
CategoryModel read(const Map& map) {
  // The id goes through text rather than strictText, since it may arrive as an integer.
  return CategoryModel{
      .id = text(map, "id"),
      .name = strictText(map, "name", QString()),
      .type = strictText(map, "type", QStringLiteral("product")),
      .updatedAt = strictDate(map, "updated_at"),
      .isDeleted = strictFlag(map, "is_deleted", false),
  };
}

}  // namespace

CategoryModel CategoryModel::fromMap(const QJsonObject& map) {
  return read(map);
}

CategoryModel CategoryModel::fromStored(const StoredFields& fields) {
  return read(fields);
}

QJsonObject CategoryModel::toMap() const {
  QJsonObject map{
      {"name", name},
      {"type", type},
      {"updated_at", isoOrNow(updatedAt)},
      {"is_deleted", isDeleted},
  };
  // The id is added separately so that a category without one carries no id key.
  putWhenSet(map, "id", id);
  return map;
}
