/*
 * Works out what one warehouse holds of each product, then searches and totals that list. merge()
 * builds the entries from products and stock rows, and filter() and totalPieces() work on its
 * result without changing it. The functions keep no state, so a caller merges again when products
 * or rows change.
 */
#include "presentation/inventory/warehouses/warehouse_products.h"

#include <algorithm>

#include "services/rules/warehouse_stock_rule.h"

namespace WarehouseProducts {

QList<WarehouseProductEntry> merge(const QList<ProductModel>& products, const StockPlacement::Stocks& stocks,
                                   const QString& warehouseId, bool isDefault) {
  QList<WarehouseProductEntry> entries;
  for (const ProductModel& product : products) {
    if (!product.id) continue;
    const ProductStockRows& rows = ProductStockRows::of(stocks, *product.id);
    const double* row = rows.find(warehouseId);
    // A row decides even when it is 0: with a product stock of 10 and a row of 0, held is 0 and
    // the product is left out, without asking for a share.
    const double held =
        row ? *row : WarehouseStockRule::shareWithoutRow(isDefault, product.stock, rows.othersThan(warehouseId));
    if (held > 0) entries.append({product, held});
  }
  // The stable sort keeps products of the same name in the order they came in.
  std::stable_sort(entries.begin(), entries.end(), [](const WarehouseProductEntry& a, const WarehouseProductEntry& b) {
    return a.product.name < b.product.name;
  });
  return entries;
}

QList<WarehouseProductEntry> filter(const QList<WarehouseProductEntry>& entries, const QString& query) {
  const QString wanted = query.trimmed().toLower();
  if (wanted.isEmpty()) return entries;
  QList<WarehouseProductEntry> found;
  for (const WarehouseProductEntry& entry : entries) {
    const ProductModel& product = entry.product;
    if (product.name.toLower().contains(wanted) || product.category.toLower().contains(wanted) ||
        product.barcode.value_or(QString()).contains(wanted))
      found.append(entry);
  }
  return found;
}

double totalPieces(const QList<WarehouseProductEntry>& entries) {
  double total = 0;
  for (const WarehouseProductEntry& entry : entries) total += entry.stock;
  return total;
}

}  // namespace WarehouseProducts
