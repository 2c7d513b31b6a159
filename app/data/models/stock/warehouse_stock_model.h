#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

class StoredFields;

// The stock of one product in one warehouse, in base units (document "warehouse_stocks"). Only read: the cached
// stock rows are written as plain maps.
struct APP_EXPORT WarehouseStockModel {
  QString warehouseId;
  QString productId;
  double stock = 0;
  std::optional<DateTime> updatedAt;

  static WarehouseStockModel fromMap(const QJsonObject& map);
  // The record straight from its stored document's fields (StoredReader), read by the same rules as its map.
  static WarehouseStockModel fromStored(const StoredFields& fields);
};
