/*
 * Reads a warehouse from a JSON map or a stored document's fields through one template, which
 * keeps both sources on the same rules. Writing has two forms: toMap gives the whole record, while
 * WarehouseChanges::columns gives just the columns an edit has set.
 */
#include "data/models/stock/warehouse_model.h"

#include "data/models/record_map.h"

using namespace RecordMap;

namespace {

// The one reader of the record, for its map and for its stored document's fields alike.
template <typename Map>
WarehouseModel read(const Map& map) {
  // Older rows spell the active flag "isActive"; it wins when it holds a value.
  const char* activeKey = isPresent(map, "isActive") ? "isActive" : "is_active";
  // A flag that is present but not a boolean throws, so 1 is not accepted for true. With
  // "isActive" null and "is_active" false, the null is passed over and the warehouse reads
  // inactive.
  return WarehouseModel{
      .id = text(map, "id"),
      .name = strictText(map, "name", QString()),
      .code = text(map, "code"),
      .address = text(map, "address"),
      .isDefault = strictFlag(map, "is_default", false),
      .isActive = strictFlag(map, activeKey, true),
      .isDeleted = strictFlag(map, "is_deleted", false),
      .createdAt = lenientDate(map, "created_at"),
      .updatedAt = lenientDate(map, "updated_at"),
      .syncId = text(map, "sync_id"),
  };
}

}  // namespace

WarehouseModel WarehouseModel::fromMap(const QJsonObject& map) {
  return read(map);
}

WarehouseModel WarehouseModel::fromStored(const StoredFields& fields) {
  return read(fields);
}

QJsonObject WarehouseModel::toMap() const {
  // The active flag goes out as "is_active" whichever spelling it was read from.
  QJsonObject map{
      {"name", name},
      {"code", orNull(code)},
      {"address", orNull(address)},
      {"is_default", isDefault},
      {"is_active", isActive},
      {"is_deleted", isDeleted},
      {"created_at", orNull(createdAt)},
      {"updated_at", orNull(updatedAt)},
  };
  putWhenSet(map, "id", id);
  putWhenSet(map, "sync_id", syncId);
  return map;
}

QJsonObject WarehouseChanges::columns() const {
  QJsonObject columns;
  // " A1 " becomes "A1", and "  " becomes JSON null.
  const auto clearedWhenBlank = [](const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
  };
  if (name) columns.insert(QStringLiteral("name"), name->trimmed());
  if (code) columns.insert(QStringLiteral("code"), clearedWhenBlank(*code));
  if (address) columns.insert(QStringLiteral("address"), clearedWhenBlank(*address));
  // Tests whether the flag is set, not its value, so a set false is written too.
  if (isDefault) columns.insert(QStringLiteral("is_default"), *isDefault);
  return columns;
}
