#pragma once

#include <QString>

#include "data/models/invoices/sale_item_model.h"

// A sale line of the given product at 7 a unit; `cartons` counts it in the product's larger unit.
inline SaleItemModel saleLine(const QString& productId, double quantity, bool cartons = false) {
  SaleItemModel item;
  item.productId = productId;
  item.productName = productId;
  item.quantity = quantity;
  item.price = 7;
  item.isSubUnit = cartons;
  return item;
}
