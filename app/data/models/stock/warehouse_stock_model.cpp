#include "data/models/stock/warehouse_stock_model.h"

#include "data/models/record_map.h"

using namespace RecordMap;

namespace {

// The one reader of the record, for its map and for its stored document's fields alike.
template <typename Map>
WarehouseStockModel read(const Map& map) {
  return WarehouseStockModel{
      .warehouseId = text(map, "warehouse_id", QString()),
      .productId = text(map, "product_id", QString()),
      .stock = amount(map, "stock"),
      .updatedAt = lenientDate(map, "updated_at"),
  };
}

}  // namespace

WarehouseStockModel WarehouseStockModel::fromMap(const QJsonObject& map) {
  return read(map);
}

WarehouseStockModel WarehouseStockModel::fromStored(const StoredFields& fields) {
  return read(fields);
}
