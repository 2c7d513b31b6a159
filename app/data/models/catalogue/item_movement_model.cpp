/*
 * Reads a stock movement from a JSON map or stored fields through one template and writes it back
 * as a map. The sign of the quantity passes through both ways without being checked against the
 * type.
 */
#include "data/models/catalogue/item_movement_model.h"

#include "data/models/record_map.h"

using namespace RecordMap;

namespace {

// The one reader of the record, for its map and for its stored document's fields alike.
template <typename Map>
ItemMovementModel read(const Map& map) {
  // A missing product id falls back to empty text, while a missing warehouse id stays unset, so
  // callers test the two differently.
  return ItemMovementModel{
      .id = text(map, "id"),
      .productId = text(map, "product_id", QString()),
      .type = strictText(map, "type", QStringLiteral("adjustment")),
      .quantity = amount(map, "quantity"),
      .price = amount(map, "price"),
      .date = dateOrNow(map, "date"),
      .notes = strictText(map, "notes"),
      .createdAt = strictDate(map, "created_at"),
      .warehouseId = text(map, "warehouse_id"),
  };
}

}  // namespace

ItemMovementModel ItemMovementModel::fromMap(const QJsonObject& map) {
  return read(map);
}

ItemMovementModel ItemMovementModel::fromStored(const StoredFields& fields) {
  return read(fields);
}

// Notes and warehouse keep their keys even when unset, through orNull; only the id is left out.
QJsonObject ItemMovementModel::toMap() const {
  QJsonObject map{
      {"product_id", productId},
      {"type", type},
      {"quantity", quantity},
      {"price", price},
      {"date", date.toIsoString()},
      {"notes", orNull(notes)},
      {"created_at", isoOrNow(createdAt)},
      {"warehouse_id", orNull(warehouseId)},
  };
  putWhenSet(map, "id", id);
  return map;
}
