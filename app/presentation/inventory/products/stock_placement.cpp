#include "presentation/inventory/products/stock_placement.h"

#include <algorithm>

#include "core/utils/formatters.h"
#include "services/rules/warehouse_stock_rule.h"

namespace {

const QString kMainWarehouse = QStringLiteral("المستودع الرئيسي");

}  // namespace

void StockPlacement::setRows(const QList<WarehouseStockModel>& rows) {
  Stocks stocks;
  for (const WarehouseStockModel& row : rows) stocks[row.productId].insert(row.warehouseId, row.stock);
  m_stocks = std::move(stocks);
}

QList<std::pair<WarehouseModel, double>> StockPlacement::stockByWarehouse(const ProductModel& product) const {
  QList<std::pair<QString, bool>> flags;
  for (const WarehouseModel& warehouse : m_warehouses)
    flags.append({warehouse.id.value_or(QString()), warehouse.isDefault});
  const std::optional<QString> defaultId = WarehouseStockRule::defaultWarehouseId(flags);
  const QHash<QString, double> rows = product.id ? m_stocks.value(*product.id) : QHash<QString, double>();
  QList<std::pair<WarehouseModel, double>> result;
  for (const WarehouseModel& warehouse : m_warehouses) {
    const QString id = warehouse.id.value_or(QString());
    const auto row = rows.constFind(id);
    if (row != rows.cend()) {
      result.append({warehouse, *row});
      continue;
    }
    double others = 0;
    for (auto each = rows.cbegin(); each != rows.cend(); ++each)
      if (each.key() != id) others += each.value();
    result.append({warehouse, WarehouseStockRule::shareWithoutRow(id == defaultId, product.stock, others)});
  }
  return result;
}

QString StockPlacement::display(const ProductModel& product) const {
  const auto flagged = std::find_if(m_warehouses.begin(), m_warehouses.end(),
                                    [](const WarehouseModel& warehouse) { return warehouse.isDefault; });
  const QString mainName = flagged != m_warehouses.end() ? flagged->name
                           : m_warehouses.isEmpty()      ? kMainWarehouse
                                                         : m_warehouses.first().name;
  if (!product.id) return mainName;
  QStringList labels;
  const bool several = m_warehouses.size() > 1;
  for (const auto& [warehouse, stock] : stockByWarehouse(product)) {
    if (stock <= 0) continue;
    labels << (several ? warehouse.name + QStringLiteral(" (") + SmartFormatter::format(stock) + QStringLiteral(")")
                       : warehouse.name);
  }
  if (!labels.isEmpty()) return labels.join(QStringLiteral(" • "));
  // Nothing held anywhere: the first known warehouse that has a row names where the product lives.
  const QHash<QString, double> rows = m_stocks.value(*product.id);
  for (const WarehouseModel& warehouse : m_warehouses)
    if (warehouse.id && rows.contains(*warehouse.id)) return warehouse.name;
  return mainName;
}
