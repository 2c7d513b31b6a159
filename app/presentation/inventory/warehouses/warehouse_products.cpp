#include "presentation/inventory/warehouses/warehouse_products.h"

#include <algorithm>

#include "services/rules/warehouse_stock_rule.h"

namespace WarehouseProducts {

QList<WarehouseProductEntry> merge(const QList<ProductModel>& products,
                                   const QHash<QString, QHash<QString, double>>& stocks, const QString& warehouseId,
                                   bool isDefault) {
  QList<WarehouseProductEntry> entries;
  for (const ProductModel& product : products) {
    if (!product.id) continue;
    const QHash<QString, double> rows = stocks.value(*product.id);
    double held = 0;
    if (rows.contains(warehouseId)) {
      held = rows.value(warehouseId);
    } else {
      double others = 0;
      for (const double each : rows) others += each;
      held = WarehouseStockRule::shareWithoutRow(isDefault, product.stock, others);
    }
    if (held > 0) entries.append({product, held});
  }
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
