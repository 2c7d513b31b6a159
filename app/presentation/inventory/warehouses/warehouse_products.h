#pragma once

#include <QList>
#include <QString>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"
#include "presentation/inventory/products/stock_placement.h"

// One product a warehouse holds, with how much.
struct WarehouseProductEntry {
  ProductModel product;
  double stock = 0;
};

// The warehouse products sheet's rules, on the local store's products and rows as the inventory screen reads them.
namespace WarehouseProducts {

// What the warehouse holds above 0 of each product: its row, else its share without a row
// (WarehouseStockRule::shareWithoutRow), by product name in character-code order. `stocks` is product id to its
// rows, every row.
APP_EXPORT QList<WarehouseProductEntry> merge(const QList<ProductModel>& products, const StockPlacement::Stocks& stocks,
                                              const QString& warehouseId, bool isDefault);
// The entries whose name or category holds the trimmed query in any letter case, or whose barcode as it is
// stored holds the lower-cased query; all of them for a blank query.
APP_EXPORT QList<WarehouseProductEntry> filter(const QList<WarehouseProductEntry>& entries, const QString& query);
APP_EXPORT double totalPieces(const QList<WarehouseProductEntry>& entries);

}  // namespace WarehouseProducts
