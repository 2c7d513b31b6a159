#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "data/models/catalogue/item_movement_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/stock/stock_transfer_model.h"

// What the stock documents are laid out from, as the inventory screens hand it over.

// The stock count's optional columns, as the print-options sheet set them (each on when the sheet opens).
struct StockCountColumns {
  bool purchasePrice = true;
  bool expectedProfit = true;
  bool expiryDate = true;
  bool totalQuantity = true;
  bool salePrice = true;
  bool warehouseSplit = true;
  bool operator==(const StockCountColumns&) const = default;
};

// The stock count: every live product, the columns, and, where the store has more than one warehouse, what each
// warehouse holds of each product (product id to warehouse names and quantities, the default warehouse's share
// included), in the warehouses' order.
struct StockCountInput {
  QList<ProductModel> products;
  StockCountColumns columns;
  QHash<QString, QList<std::pair<QString, double>>> warehouseSplit;
};

// A product's ledger as its screen lists it: newest first, each movement's balance after it by movement id, and the
// warehouse the list is narrowed to (none for all).
struct MovementsReportInput {
  ProductModel product;
  QList<ItemMovementModel> movements;
  QHash<QString, double> balances;
  std::optional<QString> warehouseName;
};
