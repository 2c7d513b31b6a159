#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "data/models/catalogue/category_model.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/item_movement_model.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/stock/warehouse_model.h"
#include "data/models/stock/warehouse_stock_model.h"
#include "services/invoices/invoice_kind.h"
#include "services/repository/balance_retry.h"
#include "services/repository/invoice_writer.h"
#include "services/repository/person_balances.h"
#include "services/repository/record_writer.h"
#include "services/repository/repository_reads.h"
#include "services/repository/return_writer.h"
#include "services/repository/sale_repairs.h"
#include "services/repository/snapshot_backfill.h"
#include "services/repository/stock_writer.h"
#include "services/repository/warehouse_directory.h"
#include "services/repository/writer_identity.h"

class LocalDbService;
class StoreChanges;

// The one door through which controllers and services read and write the shop's records. Reads come from the
// record cache (never the backend, except the one fetch of warehouses into an empty cache); every write caches the
// record's document first and then queues exactly one sync operation for it, so nothing here waits for the network.
// The work is done by its collaborators, one concern each; this class holds them together and keeps their order.
class APP_EXPORT LocalRepository : public QObject {
  Q_OBJECT

 public:
  // `identity` names the creator and the prefix of new records; `fetchWarehouses` fills an empty warehouse cache.
  LocalRepository(LocalDbService& localDb, WriterIdentity identity, WarehouseFetcher fetchWarehouses,
                  QObject* parent = nullptr);
  ~LocalRepository() override;

  // Start-up, run by the service locator at registration: the balances that a stopped program left due are
  // recalculated in the store's next job, ahead of any invoice, and the snapshot backfill starts kBackfillDelay later,
  // once the first screens have their data (or earlier, when a list read meets a record it has not walked). With
  // nothing marked for it, it costs one look at its marks.
  void onInit();
  static constexpr std::chrono::milliseconds kBackfillDelay{3000};

  // What the store tells its readers after each change (StoreChanges).
  StoreChanges& changes();

  // Lets each once-per-run repair run once more; after a full pull and after a data reset.
  void resetMaintenanceFlags();
  // Empties the cache of the chosen groups of tables and drops their queued operations (nothing is queued), then
  // resets the maintenance flags.
  QCoro::Task<> clearLocalData(bool persons, bool products, bool transactions);

  // Readers. List readers return live records only, except those that take includeDeleted.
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
  // The first product by name whose barcode, trimmed, is the code trimmed (none for an empty code), found through
  // the catalogue's index by barcode: a code that no product carries costs no pass over the catalogue.
  QCoro::Task<std::optional<ProductModel>> getProductByBarcode(QString code);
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
  // Only the edit sheet's changes, onto the person as stored now (RecordWriter::updatePerson).
  QCoro::Task<PersonModel> updatePerson(QString id, PersonChanges changes);
  QCoro::Task<> deletePerson(QString id);
  // A new product's first upsert carries its stock; an existing one is updated without it, and its stock moves by
  // the editor's change: the product's stock less `startingStock`, the figure the editor started from (absent: the
  // cached stock at the call). That change is applied to the stock as cached then and travels as a delta, so a sale
  // made while the editor was open stays counted. A product without an id whose name (blanks and letter case aside)
  // a live product carries tops that product up by its stock. Returns the product as cached, with its id and update
  // time set.
  QCoro::Task<ProductModel> upsertProduct(ProductModel product, std::optional<double> startingStock = std::nullopt);
  // The edit sheet's changed fields onto the product as stored now (StockWriter::editProduct).
  QCoro::Task<ProductModel> editProduct(QString id, ProductChanges changes, double stockChange);
  QCoro::Task<> deleteProduct(QString id);
  // An imported workbook's product rows, in one transaction (StockWriter::importProducts).
  QCoro::Task<ProductImportOutcome> importProducts(ProductImport import);
  QCoro::Task<> upsertCategory(CategoryModel category);
  QCoro::Task<> deleteCategory(QString id);
  // The category under its new name, and every product ("product") or expense (other types) under the old name
  // moved to it, in one transaction.
  QCoro::Task<> renameCategory(CategoryModel category, QString oldName);
  QCoro::Task<> addExpense(ExpenseModel expense);
  // An expense's edit and its deletion, each one transaction with its vault row (RecordWriter).
  QCoro::Task<ExpenseModel> updateExpense(QString id, ExpenseChanges changes);
  QCoro::Task<> deleteExpense(QString id);
  // Writes the person's balance snapshot on a person-linked row; the caller recalculates the balance afterwards.
  QCoro::Task<> addTransaction(VaultTransactionModel row);
  // A payment, discount or debt row of a person: its balance before and after come from the store inside the write,
  // never from a balance a screen still shows. Returns the row as stored.
  QCoro::Task<VaultTransactionModel> addLedgerRow(VaultTransactionModel row);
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

  // Moves a product's stock by a signed delta (base units) together with its warehouse row and a movement, whose
  // type names the change's kind for the backend as well. Does nothing when the product is not cached.
  QCoro::Task<> adjustProductStockAtomic(QString productId, QString reason, QString movementType,
                                         std::optional<QString> warehouseId, double delta, double price);
  QCoro::Task<> logItemMovement(ItemMovementModel movement);
  QCoro::Task<> deleteItemMovement(QString id);
  // Deletes the movements whose notes name the invoice `reference` (its display number or id). Never fails.
  QCoro::Task<> deleteMovementsForReference(QString reference);

  // The person's balance from the opening balance, invoices and ledger rows; stored only when it moved.
  QCoro::Task<double> recalculatePersonBalance(QString personId);

  // Invoices as written: their records completed with their ids, serial, warehouse, creator and payment title.
  using SaleInvoice = ::SaleInvoice;
  using PurchaseInvoice = ::PurchaseInvoice;
  // A new sale or quotation with its lines, stock, warehouse rows, movements and payment, as one transaction under
  // the write lock. Once it has committed it succeeds: a failed balance recalculation is retried later. Under
  // StockLimit::WarehouseStock a sale its warehouse cannot cover is refused inside the transaction
  // (StockShortageError), whatever another window or a second confirm wrote just before.
  QCoro::Task<SaleInvoice> performAtomicSaleInsertion(std::optional<QString> warehouseId, QList<SaleItemModel> items,
                                                      SaleModel sale, std::optional<VaultTransactionModel> payment,
                                                      StockLimit limit = StockLimit::None);
  QCoro::Task<PurchaseInvoice> performAtomicPurchaseInsertion(std::optional<QString> warehouseId,
                                                              QList<PurchaseItemModel> items, PurchaseModel purchase,
                                                              std::optional<VaultTransactionModel> payment);
  // The header of a quotation (or sale) alone, numbered under the write lock and queued as "insert".
  QCoro::Task<SaleModel> addSale(SaleModel sale);
  QCoro::Task<int> getNextSerialNumber(bool isQuotation, std::optional<QString> prefix);
  // Replace a stored invoice by its edited form (lines, stock, movements, payment) as one transaction under the
  // write lock; a failure leaves the stored invoice as it was.
  // An edited sale's own quantities count as available only in the warehouse they came from.
  QCoro::Task<SaleInvoice> performAtomicSaleUpdate(QList<SaleItemModel> items, SaleModel sale, SaleModel stored,
                                                   StockLimit limit = StockLimit::None);
  QCoro::Task<PurchaseInvoice> performAtomicPurchaseUpdate(QList<PurchaseItemModel> items, PurchaseModel purchase,
                                                           PurchaseModel stored);
  // Returns and cancellations, each one transaction that reads the invoice again and refuses (ReturnRefusedError)
  // a returned, deleted or quotation invoice, or more than a line's open quantity. Amounts are rounded to
  // `decimals`. A partial return takes `quantity` of the line in its own unit; `quantityText` names it in the
  // refund row's notes.
  template <typename Invoice>
  using Returned = ReturnOutcome<Invoice>;
  QCoro::Task<Returned<SaleModel>> returnSale(QString saleId, int decimals = 2);
  QCoro::Task<Returned<SaleModel>> returnSaleLine(QString lineId, double quantity, QString quantityText,
                                                  int decimals = 2);
  QCoro::Task<Returned<SaleModel>> cancelSale(QString saleId);
  QCoro::Task<Returned<PurchaseModel>> returnPurchase(QString purchaseId, int decimals = 2);
  QCoro::Task<Returned<PurchaseModel>> returnPurchaseLine(QString lineId, double quantity, QString quantityText,
                                                          int decimals = 2);
  QCoro::Task<Returned<PurchaseModel>> cancelPurchase(QString purchaseId);
  // Fills in the missing balance snapshots of invoices and ledger rows from each person's history; never fails.
  QCoro::Task<> backfillHistoricalInvoiceSnapshots();

 private:
  LocalDbService& m_localDb;
  WriterIdentity m_identity;
  WarehouseDirectory m_warehouses;
  SnapshotBackfill m_backfill;
  SaleRepairs m_repairs;
  RepositoryReads m_reads;
  RecordWriter m_records;
  StockWriter m_stock;
  PersonBalances m_balances;
  BalanceRetry m_balanceRetry;
  InvoiceWriter m_invoices;
  ReturnWriter m_returns;
};
