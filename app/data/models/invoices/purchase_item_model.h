#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

class StoredFields;

// One line of a purchase (document "purchase_items"). Prices and quantities are per the line's own unit.
struct APP_EXPORT PurchaseItemModel {
  std::optional<QString> id;
  QString purchaseId;
  std::optional<QString> productId;
  QString productName;
  double costPrice = 0;
  double salePrice = 0;  // the retail price the purchase sets for the product
  double quantity = 0;
  std::optional<QString> category;
  std::optional<QString> unit;
  std::optional<QString> barcode;
  std::optional<DateTime> updatedAt;
  double returnedQuantity = 0;
  bool isDeleted = false;
  bool isSubUnit = false;
  int conversionFactor = 1;  // base units in one carton
  std::optional<QString> unitName;

  static PurchaseItemModel fromMap(const QJsonObject& map);
  // The record straight from its stored document's fields (StoredReader), read by the same rules as its map.
  static PurchaseItemModel fromStored(const StoredFields& fields);
  QJsonObject toMap() const;
};
