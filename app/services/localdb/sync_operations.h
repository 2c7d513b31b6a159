#pragma once

#include <QString>

// The operations the sync queue carries to the backend.
namespace SyncOperation {
inline const QString kUpsert = QStringLiteral("upsert");
inline const QString kUpdate = QStringLiteral("update");
inline const QString kInsert = QStringLiteral("insert");
inline const QString kDelete = QStringLiteral("delete");
// A signed change of a product's or a warehouse row's stock, applied once by the backend under its own id.
inline const QString kStockDelta = QStringLiteral("stock_delta");
}  // namespace SyncOperation
