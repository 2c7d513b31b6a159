#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

class StoredFields;

// One line of a sale or quotation (document "sale_items"). Prices and quantities are per the line's own unit:
// a carton line (isSubUnit) carries the carton price and counts cartons.
struct APP_EXPORT SaleItemModel {
  std::optional<QString> id;
  QString saleId;
  std::optional<QString> productId;
  QString productName;
  double price = 0;
  double costPrice = 0;
  double quantity = 0;
  std::optional<QString> category;
  std::optional<QString> unit;
  std::optional<QString> barcode;
  std::optional<DateTime> updatedAt;
  double returnedQuantity = 0;
  bool isDeleted = false;
  QString priceType = QStringLiteral("retail");  // "retail", "half_wholesale" or "wholesale"
  bool isSubUnit = false;
  std::optional<QString> unitName;
  std::optional<QString> warehouseId;
  // Base units per carton when the line was sold; a return takes the line's stock back by it.
  int conversionFactor = 1;

  static SaleItemModel fromMap(const QJsonObject& map);
  // The record straight from its stored document's fields (StoredReader), read by the same rules as its map.
  static SaleItemModel fromStored(const StoredFields& fields);
  QJsonObject toMap() const;
};
