#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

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

  // The places whose stock figure differs, when two lists hold a row of the same warehouse and product at every place
  // (the table's rows read again after some were written in place); none when they differ in a row's keys or length.
  static std::optional<std::vector<qsizetype>> figuresWritten(const QList<WarehouseStockModel>& now,
                                                              const QList<WarehouseStockModel>& before);
};
