#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

class StoredFields;

// The fields that ProductModel::copyWith replaces; a field left unset keeps the product's value.
struct APP_EXPORT ProductChanges {
  std::optional<QString> barcode;
  std::optional<QString> category;
  std::optional<int> conversionFactor;
  std::optional<double> costPrice;
  std::optional<DateTime> expiryDate;
  bool clearsExpiry = false;  // the expiry date removed
  std::optional<bool> isDeleted;
  std::optional<QString> name;
  std::optional<double> price;
  std::optional<double> priceHalfWholesale;
  std::optional<double> priceWholesale;
  std::optional<QString> subUnitName;
  std::optional<QString> supplierId;
  std::optional<QString> unit;
  std::optional<DateTime> updatedAt;
};

// A product (document "products"). Prices and cost are per base unit, stock is in base units (below zero when
// negative stock is allowed); the optional carton unit holds conversionFactor base units.
struct APP_EXPORT ProductModel {
  std::optional<QString> id;
  QString name;
  double price = 0;  // retail
  double costPrice = 0;
  double stock = 0;
  QString category;
  std::optional<QString> unit;  // the base unit's name
  std::optional<QString> barcode;
  std::optional<QString> supplierId;
  std::optional<QString> imageUrl;
  std::optional<QString> syncId;  // read only
  std::optional<DateTime> updatedAt;
  std::optional<DateTime> expiryDate;
  bool isDeleted = false;
  std::optional<QString> createdBy;
  std::optional<QString> creatorName;  // read only, from the embedded creator row
  double priceWholesale = 0;
  double priceHalfWholesale = 0;
  std::optional<QString> subUnitName;
  int conversionFactor = 1;
  bool isSubUnit = false;
  double subUnitPrice = 0;

  static ProductModel fromMap(const QJsonObject& map);
  // The record straight from its stored document's fields (StoredReader), read by the same rules as its map.
  static ProductModel fromStored(const StoredFields& fields);
  QJsonObject toMap() const;
  // Unit, barcode and supplier cannot be cleared through a copy; the expiry date only by `clearsExpiry`.
  ProductModel copyWith(double newStock, const ProductChanges& changes = {}) const;
};
