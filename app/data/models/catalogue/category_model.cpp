#include "data/models/catalogue/category_model.h"

#include "data/models/record_map.h"

using namespace RecordMap;

CategoryModel CategoryModel::fromMap(const QJsonObject& map) {
  return CategoryModel{
      .id = text(map, "id"),
      .name = strictText(map, "name", QString()),
      .type = strictText(map, "type", QStringLiteral("product")),
      .updatedAt = strictDate(map, "updated_at"),
      .isDeleted = strictFlag(map, "is_deleted", false),
  };
}

QJsonObject CategoryModel::toMap() const {
  QJsonObject map{
      {"name", name},
      {"type", type},
      {"updated_at", isoOrNow(updatedAt)},
      {"is_deleted", isDeleted},
  };
  putWhenSet(map, "id", id);
  return map;
}
