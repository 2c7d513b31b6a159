/*
 * Computes a warehouse's stock row and the queued delta as plain values; reading and storing them
 * is left to the caller. defaultWarehouseId picks the default warehouse, shareWithoutRow gives the
 * share of a warehouse that has no row, and rowAfterChange starts a new row from that share.
 * deltaPayload describes the same change for the queue.
 */
#include "services/rules/warehouse_stock_rule.h"

#include <algorithm>

#include "core/utils/money.h"
#include "data/models/record_map.h"

namespace WarehouseStockRule {

namespace {
// A warehouse's stock, to the quantity precision, never below 0.
double clampStock(double stock) {
  // What the limits cut off is not remembered: stock 3 changed by -5 becomes 0, and a later +5
  // makes it 5, not 3.
  return std::clamp(Money::roundQuantity(stock), 0.0, kMaxWarehouseStock);
}
}  // namespace

QJsonObject rowAfterChange(const std::optional<QJsonObject>& found, double shareBefore, const QString& warehouseId,
                           const QString& productId, double delta, const QString& now, const QString& newRowId) {
  // An existing row is moved from its own stock; shareBefore and the two ids are ignored, and its
  // other fields are kept.
  if (found) {
    QJsonObject row = *found;
    row.insert(QStringLiteral("stock"), clampStock(RecordMap::amount(row, "stock") + delta));
    row.insert(QStringLiteral("updated_at"), now);
    if (RecordMap::text(row, "id", QString()).isEmpty()) row.insert(QStringLiteral("id"), newRowId);
    return row;
  }
  return QJsonObject{{QStringLiteral("id"), newRowId},
                     {QStringLiteral("warehouse_id"), warehouseId},
                     {QStringLiteral("product_id"), productId},
                     {QStringLiteral("stock"), clampStock(shareBefore + delta)},
                     {QStringLiteral("updated_at"), now}};
}

double shareWithoutRow(bool isDefault, double productStock, double otherRowsStock) {
  // With a product total of 10 and 4 in other rows, the default warehouse holds 6; with 12 in
  // other rows it holds 0.
  return isDefault ? std::max(0.0, productStock - otherRowsStock) : 0.0;
}

std::optional<QString> defaultWarehouseId(const QList<std::pair<QString, bool>>& warehouses) {
  for (const auto& [id, isDefault] : warehouses)
    if (isDefault) return id;
  if (warehouses.isEmpty()) return std::nullopt;
  return warehouses.first().first;
}

QJsonObject deltaPayload(const QString& warehouseId, const QString& productId, double delta,
                         const StockChangeKind& kind, bool productPending) {
  QJsonObject payload{{QStringLiteral("warehouse_id"), warehouseId},
                      {QStringLiteral("product_id"), productId},
                      {QStringLiteral("delta"), Money::roundQuantity(delta)},
                      {kKind, kind.kind}};
  // An empty invoice id leaves the key out instead of sending an empty text.
  if (!kind.invoiceId.isEmpty()) payload.insert(kInvoiceId, kind.invoiceId);
  if (productPending) payload.insert(kProductPending, true);
  return payload;
}

}  // namespace WarehouseStockRule
