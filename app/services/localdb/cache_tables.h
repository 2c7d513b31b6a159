#pragma once

#include <QString>
#include <QStringList>

// The business tables of the record cache, under the names the backend gives them.
namespace CacheTable {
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

// The tables a store reset empties for each group it was asked to erase, as the backend's reset_store_data does.
inline QStringList resetTables(bool persons, bool products, bool transactions) {
  QStringList tables;
  if (transactions) tables << kSales << kSaleItems << kPurchases << kPurchaseItems << kExpenses << kVault << kMovements;
  if (products) tables << kProducts << kCategories << kWarehouses << kWarehouseStocks;
  if (persons) tables << kPersons;
  return tables;
}
}  // namespace CacheTable
