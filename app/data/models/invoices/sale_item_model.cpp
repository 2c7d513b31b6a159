#include "data/models/invoices/sale_item_model.h"

#include "data/models/record_map.h"

using namespace RecordMap;

SaleItemModel SaleItemModel::fromMap(const QJsonObject& map) {
  return SaleItemModel{
      .id = text(map, "id"),
      .saleId = text(map, "sale_id", QString()),
      .productId = text(map, "product_id"),
      .productName = strictText(map, "product_name", QString()),
      .price = amount(map, "price"),
      .costPrice = amount(map, "cost_price"),
      .quantity = amount(map, "quantity"),
      .category = text(map, "category"),
      .unit = text(map, "unit"),
      .barcode = text(map, "barcode"),
      .updatedAt = lenientDateOfTextForm(map, "updated_at"),
      .returnedQuantity = amount(map, "returned_quantity"),
      .isDeleted = trueOrOneFlag(map, "is_deleted"),
      .priceType = text(map, "price_type", QStringLiteral("retail")),
      .isSubUnit = strictFlag(map, "is_sub_unit", false),
      .unitName = text(map, "unit_name"),
      .warehouseId = text(map, "warehouse_id"),
      .conversionFactor = factor(map, "conversion_factor"),
  };
}

QJsonObject SaleItemModel::toMap() const {
  QJsonObject map{
      {"sale_id", saleId},
      {"product_id", orNull(productId)},
      {"product_name", productName},
      {"price", price},
      {"cost_price", costPrice},
      {"quantity", quantity},
      {"category", orNull(category)},
      {"unit", orNull(unit)},
      {"barcode", orNull(barcode)},
      {"updated_at", isoOrNow(updatedAt)},
      {"returned_quantity", returnedQuantity},
      {"is_deleted", isDeleted},
      {"price_type", priceType},
      {"is_sub_unit", isSubUnit},
      {"unit_name", orNull(unitName)},
      {"warehouse_id", orNull(warehouseId)},
      {"conversion_factor", conversionFactor},
  };
  putWhenSet(map, "id", id);
  return map;
}
