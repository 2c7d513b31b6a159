/*
 * Works out how much of a product each warehouse holds and words it as one line. `setRows` groups
 * the flat warehouse rows by product id, patching the groups when only figures changed;
 * `stockByWarehouse` sets a product's group against the known warehouses and asks
 * WarehouseStockRule about those without a row, and `display` turns the result into text.
 */
#include "presentation/inventory/products/stock_placement.h"

#include <algorithm>

#include "core/utils/formatters.h"
#include "services/rules/warehouse_stock_rule.h"

namespace {

const QString kMainWarehouse = QStringLiteral("المستودع الرئيسي");

}  // namespace

ProductStockRows::ProductStockRows(std::initializer_list<std::pair<QString, double>> rows) {
  for (const auto& [warehouseId, stock] : rows) set(warehouseId, stock);
}

// An unknown product gets one shared empty instance, so callers need no null test. The reference
// points into `stocks` and must not be kept across a change to it.
const ProductStockRows& ProductStockRows::of(const QHash<QString, ProductStockRows>& stocks, const QString& productId) {
  static const ProductStockRows kNone;
  const auto found = stocks.constFind(productId);
  return found != stocks.cend() ? *found : kNone;
}

// Replaces the figure and does not add to it: a warehouse has one entry, and the last figure set
// wins.
void ProductStockRows::set(const QString& warehouseId, double stock) {
  for (auto& [id, held] : m_rows)
    if (id == warehouseId) {
      held = stock;
      return;
    }
  m_rows.append({warehouseId, stock});
}

// Null means no row, which differs from a row holding 0. The pointer is valid only until the rows
// change.
const double* ProductStockRows::find(const QString& warehouseId) const {
  for (const auto& [id, held] : m_rows)
    if (id == warehouseId) return &held;
  return nullptr;
}

double ProductStockRows::othersThan(const QString& warehouseId) const {
  double others = 0;
  for (const auto& [id, held] : m_rows)
    if (id != warehouseId) others += held;
  return others;
}

void StockPlacement::setRows(const QList<WarehouseStockModel>& rows) {
  // `m_rows` is an implicitly shared copy, so a write to the caller's list detaches it; data still
  // shared means nothing changed.
  if (rows.isSharedWith(m_rows)) return;
  // The same rows with some figures written in place (a sale's), none of them twice: each row is the only one of its
  // warehouse and product, so setting the figures written gives what a pass over every row gives.
  const auto written = m_rowRepeats ? std::nullopt : WarehouseStockModel::figuresWritten(rows, m_rows);
  // Must follow the comparison above, which needs the previous rows.
  m_rows = rows;
  if (written) {
    for (const qsizetype i : *written) m_stocks[rows.at(i).productId].set(rows.at(i).warehouseId, rows.at(i).stock);
    return;
  }
  Stocks stocks;
  stocks.reserve(rows.size());
  m_rowRepeats = false;
  for (const WarehouseStockModel& row : rows) {
    ProductStockRows& product = stocks[row.productId];
    // Tested before `set` hides the repeat. With rows of 5 and then 3 for one pair the last wins,
    // 3; patching the first to 4 would leave 4 where a full pass gives 3.
    m_rowRepeats = m_rowRepeats || product.find(row.warehouseId);
    product.set(row.warehouseId, row.stock);
  }
  m_stocks = std::move(stocks);
}

QList<std::pair<WarehouseModel, double>> StockPlacement::stockByWarehouse(const ProductModel& product) const {
  QList<std::pair<QString, bool>> flags;
  for (const WarehouseModel& warehouse : m_warehouses)
    flags.append({warehouse.id.value_or(QString()), warehouse.isDefault});
  const std::optional<QString> defaultId = WarehouseStockRule::defaultWarehouseId(flags);
  const ProductStockRows& rows = ProductStockRows::of(m_stocks, product.id.value_or(QString()));
  QList<std::pair<WarehouseModel, double>> result;
  for (const WarehouseModel& warehouse : m_warehouses) {
    const QString id = warehouse.id.value_or(QString());
    const double* row = rows.find(id);
    // A row's own figure wins, even 0. Without one, the rule gets the product's total and the sum
    // of the other rows, such as 10 and 4.
    result.append(
        {warehouse,
         row ? *row : WarehouseStockRule::shareWithoutRow(id == defaultId, product.stock, rows.othersThan(id))});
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
    // Warehouses at zero or below are left out. With several warehouses known the line reads like
    // "A (6) • B (4)"; with a single one it is just the name.
    if (stock <= 0) continue;
    labels << (several ? warehouse.name + QStringLiteral(" (") + SmartFormatter::format(stock) + QStringLiteral(")")
                       : warehouse.name);
  }
  if (!labels.isEmpty()) return labels.join(QStringLiteral(" • "));
  // Nothing held anywhere: the first known warehouse that has a row names where the product lives.
  const ProductStockRows& rows = ProductStockRows::of(m_stocks, *product.id);
  for (const WarehouseModel& warehouse : m_warehouses)
    if (warehouse.id && rows.find(*warehouse.id)) return warehouse.name;
  return mainName;
}
