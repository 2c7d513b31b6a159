#pragma once

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/utils/date_time.h"
#include "data/models/catalogue/category_model.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/item_movement_model.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "data/models/stock/warehouse_stock_model.h"

class LocalDbService;
class SaleRepairs;
class SnapshotBackfill;

// The repository's readers: records from the record cache, never the backend. List readers return live records
// only, except those that take includeDeleted. A filter left unset is not applied. A list reader that meets an
// invoice or ledger row without its balance snapshot starts the backfill once it was answered, a reader of one record
// waits for it first (until it has completed once in this run), and the first read of the whole sales list runs the
// sale repairs. The records come typed, filtered by the copies'
// indexes (a person's invoices and rows, an invoice's lines, a barcode) and ordered on the database worker.
class RepositoryReads {
 public:
  RepositoryReads(LocalDbService& localDb, SnapshotBackfill& backfill, SaleRepairs& repairs)
      : m_localDb(localDb), m_backfill(backfill), m_repairs(repairs) {}

  QCoro::Task<QList<SaleModel>> getSales(std::optional<QString> customerId, std::optional<bool> isQuotation,
                                         bool includeDeleted);
  QCoro::Task<QList<PurchaseModel>> getPurchases(std::optional<QString> supplierId, bool includeDeleted);
  QCoro::Task<QList<VaultTransactionModel>> getTransactions(std::optional<QString> personId, bool includeDeleted);
  QCoro::Task<QList<PersonModel>> getPersons(std::optional<QString> type);
  QCoro::Task<std::optional<PersonModel>> getPerson(QString id);
  QCoro::Task<QList<ProductModel>> getProducts(std::optional<QString> supplierId);
  QCoro::Task<std::optional<ProductModel>> getProduct(QString id);
  // The first product by name whose barcode, trimmed, is the code trimmed; none for an empty code.
  QCoro::Task<std::optional<ProductModel>> getProductByBarcode(QString code);
  QCoro::Task<std::optional<ProductModel>> getProductByName(QString name);
  QCoro::Task<QList<CategoryModel>> getCategories(QString type);
  QCoro::Task<QList<ExpenseModel>> getExpenses();
  QCoro::Task<std::optional<SaleModel>> getSale(QString id);
  QCoro::Task<std::optional<PurchaseModel>> getPurchase(QString id);
  QCoro::Task<QList<SaleItemModel>> getSaleItems(QString saleId);
  QCoro::Task<QList<PurchaseItemModel>> getPurchaseItems(QString purchaseId);
  QCoro::Task<QHash<QString, QList<SaleItemModel>>> getMultiSaleItems(QStringList saleIds);
  QCoro::Task<QHash<QString, QList<PurchaseItemModel>>> getMultiPurchaseItems(QStringList purchaseIds);
  QCoro::Task<QList<ItemMovementModel>> getProductMovements(QString productId);
  QCoro::Task<QList<WarehouseStockModel>> getWarehouseStocks(QString warehouseId);
  // Never fails: an error is logged and gives an empty list. While the table is not written, the same list again.
  QCoro::Task<QList<WarehouseStockModel>> getAllWarehouseStocks();
  QCoro::Task<QHash<QString, DateTime>> getLastTransactionDates();

 private:
  template <typename Record>
  QCoro::Task<QList<Record>> readWithSnapshots(QString table, bool includeDeleted, std::optional<QString> group,
                                               bool (*needsSnapshot)(const Record&),
                                               bool (*before)(const Record&, const Record&));
  template <typename Record>
  QCoro::Task<std::optional<Record>> readRecordWithSnapshot(QString table, QString id, bool quotationsHaveNone);

  LocalDbService& m_localDb;
  SnapshotBackfill& m_backfill;
  SaleRepairs& m_repairs;
  // The warehouse stock as last handed out, one row per key, and the table's listing it was worked out from: the till,
  // the inventory and the warehouse screens all read it after each change, and a listing not written since is not
  // gone through again.
  QList<WarehouseStockModel> m_stockListing;
  QList<WarehouseStockModel> m_stockRows;
  bool m_stockKeysRepeat = false;  // m_stockListing holds two rows of one key
};
