#include "data/models/stock/warehouse_stock_model.h"

#include "data/models/record_map.h"

using namespace RecordMap;

WarehouseStockModel WarehouseStockModel::fromMap(const QJsonObject& map) {
  return WarehouseStockModel{
      .warehouseId = text(map, "warehouse_id", QString()),
      .productId = text(map, "product_id", QString()),
      .stock = amount(map, "stock"),
      .updatedAt = lenientDate(map, "updated_at"),
  };
}
