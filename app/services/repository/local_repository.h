#pragma once

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/async_mutex.h"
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
#include "data/models/stock/warehouse_model.h"
#include "data/models/stock/warehouse_stock_model.h"

class LocalDbService;

// The one door through which controllers and services read and write the shop's records. Reads come from the
// record cache (never the backend, except the one fetch of warehouses into an empty cache); every write caches the
// record's document first and then queues exactly one sync operation for it, so nothing here waits for the network.
//
// The class is split over several files by concern: local_repository.cpp (life and maintenance),
// local_repository_reads.cpp, local_repository_repairs.cpp (the once-per-run repairs), local_repository_writes.cpp,
// local_repository_stock.cpp and local_repository_balances.cpp.
class APP_EXPORT LocalRepository : public QObject {
  Q_OBJECT

 public:
  explicit LocalRepository(QObject* parent = nullptr);

  // Service-locator start-up hook: takes the registered LocalDbService.
  void onInit();

  // Lets each once-per-run repair run once more; after a full pull and after a data reset.
  void resetMaintenanceFlags();
  // Empties the cache of the chosen groups of tables (nothing is queued), then resets the maintenance flags.
  QCoro::Task<> clearLocalData(bool persons, bool products, bool transactions);

  // Readers. List readers return live records only, except the three that take includeDeleted.
  // A filter left unset is not applied: no isQuotation gives sales and quotations alike, no personId every vault
  // row, with or without a person.
  QCoro::Task<QList<SaleModel>> getSales(std::optional<QString> customerId = std::nullopt,
                                         std::optional<bool> isQuotation = std::nullopt, bool includeDeleted = false);
  QCoro::Task<QList<PurchaseModel>> getPurchases(std::optional<QString> supplierId = std::nullopt,
                                                 bool includeDeleted = false);
  QCoro::Task<QList<VaultTransactionModel>> getTransactions(std::optional<QString> personId = std::nullopt,
                                                            bool includeDeleted = false);
  QCoro::Task<QList<PersonModel>> getPersons(std::optional<QString> type = std::nullopt);
  QCoro::Task<std::optional<PersonModel>> getPerson(QString id);
  QCoro::Task<QList<ProductModel>> getProducts(std::optional<QString> supplierId = std::nullopt);
  QCoro::Task<std::optional<ProductModel>> getProduct(QString id);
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
  // Never fails: an error is logged and gives an empty list.
  QCoro::Task<QList<WarehouseModel>> getWarehouses();
  QCoro::Task<QList<WarehouseStockModel>> getWarehouseStocks(QString warehouseId);
  // Never fails: an error is logged and gives an empty list.
  QCoro::Task<QList<WarehouseStockModel>> getAllWarehouseStocks();
  QCoro::Task<QHash<QString, DateTime>> getLastTransactionDates();

  // Single-record writers.
  QCoro::Task<> upsertPerson(PersonModel person);
  QCoro::Task<> updatePerson(PersonModel person);
  QCoro::Task<> deletePerson(QString id);
  // A new product's first upsert carries its stock; an existing one is updated without it and its stock change
  // travels as a delta. Returns the product with its id and update time set.
  QCoro::Task<ProductModel> upsertProduct(ProductModel product);
  QCoro::Task<> deleteProduct(QString id);
  QCoro::Task<> upsertCategory(CategoryModel category);
  QCoro::Task<> deleteCategory(QString id);
  // After a rename: every product ("product") or expense (other types) under the old name moves to the new one.
  QCoro::Task<> updateCategoryLinks(QString newName, QString oldName, QString type);
  QCoro::Task<> addExpense(ExpenseModel expense);
  QCoro::Task<> updateExpense(ExpenseModel expense);
  QCoro::Task<> deleteExpense(QString id);
  // Writes the person's balance snapshot on a person-linked row; the caller recalculates the balance afterwards.
  QCoro::Task<> addTransaction(VaultTransactionModel row);
  QCoro::Task<> updateTransaction(VaultTransactionModel row);
  QCoro::Task<> deleteTransaction(QString id);
  QCoro::Task<> markSaleAsReturn(QString saleId);
  QCoro::Task<> markPurchaseAsReturn(QString purchaseId);
  QCoro::Task<> updateSaleItemReturnQuantity(QString lineId, double returned);
  QCoro::Task<> updatePurchaseItemReturnQuantity(QString lineId, double returned);
  QCoro::Task<> updateSale(SaleModel sale);
  QCoro::Task<> updatePurchase(PurchaseModel purchase);
  // Soft deletes of the invoice alone: its lines, stock, movements and vault rows stay as they are.
  QCoro::Task<> deleteSale(QString id);
  QCoro::Task<> deletePurchase(QString id);
  QCoro::Task<> addSaleItem(SaleItemModel line);

  // Moves a product's stock by a signed delta (base units) together with its warehouse row and a movement.
  // Does nothing when the product is not cached.
  QCoro::Task<> adjustProductStockAtomic(QString productId, QString reason, QString movementType,
                                         std::optional<QString> warehouseId, double delta, double price);
  QCoro::Task<> logItemMovement(ItemMovementModel movement);
  QCoro::Task<> deleteItemMovement(QString id);
  // Deletes the movements whose notes name the invoice `reference` (its display number or id). Never fails.
  QCoro::Task<> deleteMovementsForReference(QString reference);

  // The person's balance from the opening balance, invoices and ledger rows; stored only when it moved.
  QCoro::Task<double> recalculatePersonBalance(QString personId);

  // Invoices: local_repository_invoices.cpp (new sales, quotations and purchases, serials),
  // local_repository_invoice_edits.cpp, local_repository_balance_backfill.cpp.
  // An invoice as written: its records completed with their ids, serial, warehouse, creator and payment title.
  struct SaleInvoice {
    SaleModel sale;
    QList<SaleItemModel> items;
    std::optional<VaultTransactionModel> payment;
  };
  struct PurchaseInvoice {
    PurchaseModel purchase;
    QList<PurchaseItemModel> items;
    std::optional<VaultTransactionModel> payment;
  };
  // A new sale or quotation with its lines, stock, warehouse rows, movements and payment, as one transaction under
  // the write lock. Once it has committed it succeeds: a failed balance recalculation is retried later.
  QCoro::Task<SaleInvoice> performAtomicSaleInsertion(std::optional<QString> warehouseId, QList<SaleItemModel> items,
                                                      SaleModel sale, std::optional<VaultTransactionModel> payment);
  QCoro::Task<PurchaseInvoice> performAtomicPurchaseInsertion(std::optional<QString> warehouseId,
                                                              QList<PurchaseItemModel> items, PurchaseModel purchase,
                                                              std::optional<VaultTransactionModel> payment);
  // The header of a quotation (or sale) alone, numbered under the write lock and queued as "insert".
  QCoro::Task<SaleModel> addSale(SaleModel sale);
  QCoro::Task<int> getNextSerialNumber(bool isQuotation, std::optional<QString> prefix);
  // Replace a stored invoice by its edited form (lines, stock, movements, payment) as one transaction under the
  // write lock; a failure leaves the stored invoice as it was.
  QCoro::Task<SaleInvoice> performAtomicSaleUpdate(QList<SaleItemModel> items, SaleModel sale, SaleModel stored);
  QCoro::Task<PurchaseInvoice> performAtomicPurchaseUpdate(QList<PurchaseItemModel> items, PurchaseModel purchase,
                                                           PurchaseModel stored);
  // Fills in the missing balance snapshots of invoices and ledger rows from each person's history; never fails.
  QCoro::Task<> backfillHistoricalInvoiceSnapshots();

 private:
  QCoro::Task<QList<QJsonObject>> readDocuments(QString table, bool includeDeleted);
  QCoro::Task<QList<QJsonObject>> readDocumentsWithSnapshots(QString table, bool includeDeleted,
                                                             std::function<bool(const QJsonObject&)> needsSnapshot);
  template <typename Record>
  QCoro::Task<std::optional<Record>> readRecordWithSnapshot(QString table, QString id, bool quotationsHaveNone);
  // The once-per-run repairs of the whole sales list read; they return the list with their changes.
  QCoro::Task<QList<SaleModel>> runPaymentMethodRepair(QList<SaleModel> sales);
  QCoro::Task<QList<SaleModel>> runSerialRepair(QList<SaleModel> sales);
  QCoro::Task<> repairSaleKey(QString id, QString key, QJsonValue value);

  QCoro::Task<> cacheAndQueue(QString table, QString operation, QString id, QJsonObject document);
  QCoro::Task<> softDeleteAndQueue(QString table, QString id);
  QCoro::Task<> queueProductStockDelta(QString productId, double delta, QString reason);
  QCoro::Task<> syncWarehouseStockLocal(QString productId, std::optional<QString> warehouseId, double productStockAfter,
                                        double delta);
  QCoro::Task<std::optional<QString>> resolveDefaultWarehouseId();
  // The creator of a new expense, vault row, sale or purchase that names none: the signed-in user.
  static void stampCreator(std::optional<QString>& createdBy, std::optional<QString>& createdByName);
  static QString newId();
  // Sets a flag on a cached, live document and queues it; a missing or deleted one is left alone.
  QCoro::Task<> changeCachedDocument(QString table, QString id, QString key, QJsonValue value, QString operation);

  QCoro::Task<SaleModel> completeNewSale(SaleModel sale);
  QCoro::Task<std::optional<QString>> chooseInvoiceWarehouse(std::optional<QString> given, std::optional<QString> own);
  QCoro::Task<> recalculateBalancesAfterCommit(QStringList personIds);

  LocalDbService* m_localDb = nullptr;
  // Held by the writing of new sales, quotations and purchases and by the invoice edits.
  AsyncMutex m_saleWriteLock;
  // People whose balance recalculation after an invoice failed; retried after kBalanceRetryDelay.
  static constexpr int kBalanceRetryDelay = 30'000;
  QSet<QString> m_balancesToRetry;
  bool m_balanceRetryPending = false;
  bool m_backfillRunning = false;
  bool m_backfillDone = false;

  bool m_paymentMethodRepairDone = false;
  bool m_serialRepairDone = false;
  bool m_warehouseFallbackTried = false;
};
