#include "data/models/invoices/purchase_item_model.h"

#include "data/models/record_map.h"

using namespace RecordMap;

PurchaseItemModel PurchaseItemModel::fromMap(const QJsonObject& map) {
  return PurchaseItemModel{
      .id = text(map, "id"),
      .purchaseId = text(map, "purchase_id", QString()),
      .productId = text(map, "product_id"),
      .productName = strictText(map, "product_name", QString()),
      .costPrice = amount(map, "cost_price"),
      .salePrice = amount(map, "sale_price"),
      .quantity = amount(map, "quantity"),
      .category = text(map, "category"),
      .unit = text(map, "unit"),
      .barcode = text(map, "barcode"),
      .updatedAt = lenientDateOfTextForm(map, "updated_at"),
      .returnedQuantity = amount(map, "returned_quantity"),
      .isDeleted = trueOrOneFlag(map, "is_deleted"),
      .isSubUnit = strictFlag(map, "is_sub_unit", false),
      .conversionFactor = factor(map, "conversion_factor"),
      .unitName = text(map, "unit_name"),
  };
}

QJsonObject PurchaseItemModel::toMap() const {
  QJsonObject map{
      {"purchase_id", purchaseId},
      {"product_id", orNull(productId)},
      {"product_name", productName},
      {"cost_price", costPrice},
      {"sale_price", salePrice},
      {"quantity", quantity},
      {"category", orNull(category)},
      {"unit", orNull(unit)},
      {"barcode", orNull(barcode)},
      {"updated_at", isoOrNow(updatedAt)},
      {"returned_quantity", returnedQuantity},
      {"is_deleted", isDeleted},
      {"is_sub_unit", isSubUnit},
      {"conversion_factor", conversionFactor},
      {"unit_name", orNull(unitName)},
  };
  putWhenSet(map, "id", id);
  return map;
}
