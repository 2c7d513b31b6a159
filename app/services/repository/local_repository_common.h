#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// Shared by the files that make up LocalRepository.

namespace RepoTable {
inline const QString kSales = QStringLiteral("sales");
inline const QString kSaleItems = QStringLiteral("sale_items");
inline const QString kPurchases = QStringLiteral("purchases");
inline const QString kPurchaseItems = QStringLiteral("purchase_items");
inline const QString kExpenses = QStringLiteral("expenses");
inline const QString kVault = QStringLiteral("vault_transactions");
inline const QString kMovements = QStringLiteral("item_movements");
inline const QString kProducts = QStringLiteral("products");
inline const QString kCategories = QStringLiteral("categories");
inline const QString kWarehouses = QStringLiteral("warehouses");
inline const QString kWarehouseStocks = QStringLiteral("warehouse_stocks");
inline const QString kPersons = QStringLiteral("persons");
}  // namespace RepoTable

namespace RepoOperation {
inline const QString kUpsert = QStringLiteral("upsert");
inline const QString kUpdate = QStringLiteral("update");
inline const QString kInsert = QStringLiteral("insert");
inline const QString kDelete = QStringLiteral("delete");
inline const QString kStockDelta = QStringLiteral("stock_delta");
}  // namespace RepoOperation

// The types an invoice writes under: its movements, stock-delta reasons and payment rows.
namespace RepoInvoiceType {
inline const QString kSale = QStringLiteral("sale");
inline const QString kSaleReturn = QStringLiteral("sale_return");
inline const QString kPurchase = QStringLiteral("purchase");
inline const QString kPurchaseReturn = QStringLiteral("purchase_return");
}  // namespace RepoInvoiceType

// An unset text or one of blanks only.
inline bool isBlankText(const std::optional<QString>& text) {
  return !text || text->trimmed().isEmpty();
}

// Invoices and person-linked ledger rows carry the person's balance before and after them; pulled or old records
// may lack it until the backfill fills it in.
inline bool lacksBalanceSnapshot(const QJsonObject& document) {
  const QJsonValue previous = document.value(QLatin1String("previous_balance"));
  return previous.isUndefined() || previous.isNull();
}
