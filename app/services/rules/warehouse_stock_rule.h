#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "app_export.h"

// How a product's warehouse row follows a change of the product's stock. The row is kept within
// 0..kMaxWarehouseStock, while the delta queued for the backend is always the full change.
namespace WarehouseStockRule {

inline constexpr double kMaxWarehouseStock = 999999.0;
inline const QString kProductPending = QStringLiteral("product_pending");
// The key of a stock change's kind in the payloads of both stock deltas (see StoreTransaction::moveStock); a delta
// queued by an earlier build has none.
inline const QString kKind = QStringLiteral("kind");
// The key of the invoice a stock change of a sale or purchase (their returns and cancellations included) belongs to:
// the backend takes such a change only for an invoice of the store that holds the product.
inline const QString kInvoiceId = QStringLiteral("invoice_id");

// What a stock change is: its kind (an invoice or movement type) and, for an invoice's change, the invoice's id.
struct StockChangeKind {
  StockChangeKind(QString kind, QString invoiceId = {}) : kind(std::move(kind)), invoiceId(std::move(invoiceId)) {}
  StockChangeKind(const char* kind) : kind(QString::fromUtf8(kind)) {}
  QString kind;
  QString invoiceId;
};

// The row after a change of `delta`: the found row moved by `delta`, else a new row (id `newRowId`) that starts
// from the warehouse's share before the change (see shareWithoutRow) plus `delta`. A found row without an id gets
// `newRowId`. `now` is the row's update time.
APP_EXPORT QJsonObject rowAfterChange(const std::optional<QJsonObject>& found, double shareBefore,
                                      const QString& warehouseId, const QString& productId, double delta,
                                      const QString& now, const QString& newRowId);

// What a warehouse without a row for a product holds: the default warehouse the product's total less what the
// other warehouses' rows hold (never below 0), any other warehouse nothing. Every read of a warehouse's stock
// (the inventory's display, the warehouse products, the transfer's availability) takes this one share.
APP_EXPORT double shareWithoutRow(bool isDefault, double productStock, double otherRowsStock);

// The default warehouse among `warehouses` (their ids and default flags, in list order): the first flagged as
// default, else the first; none without warehouses.
APP_EXPORT std::optional<QString> defaultWarehouseId(const QList<std::pair<QString, bool>>& warehouses);

// The payload of the warehouse stock delta queued with every change. `productPending`: the product's own delta of
// the same change is queued after this one, so the backend reads the warehouse's share from the product's stock as
// it stands; without it (a new product, which carries its stock, and every delta queued by earlier builds) the
// product's stock already holds the change.
APP_EXPORT QJsonObject deltaPayload(const QString& warehouseId, const QString& productId, double delta,
                                    const StockChangeKind& kind, bool productPending);

}  // namespace WarehouseStockRule
