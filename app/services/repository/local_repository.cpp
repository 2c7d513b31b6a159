/*
 * Turns each repository call into a call on one collaborator: cached lists and records go to
 * m_reads, plain record writes to m_records, stock to m_stock, whole invoices to m_invoices,
 * returns and cancellations to m_returns. Most methods are not coroutines; they move their
 * arguments on and hand back the collaborator's own task, so results and errors reach the caller
 * without a step in between. What the class adds itself is the wiring in the constructor, the
 * start-up order in onInit and the reset of the once-per-run work after a clear. The collaborators
 * share one store, and the writers of invoices and returns share one warehouse directory and one
 * balance retry.
 */
#include "services/repository/local_repository.h"

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_db_service.h"

// Members are initialized in the order the header declares them, not in the order of this list,
// and several take references to earlier ones: m_reads to m_backfill and m_repairs, m_balanceRetry
// to m_balances, m_invoices to m_identity, m_warehouses and m_balanceRetry. Moving a declaration
// in the header above what it depends on would pass a reference to an object not yet constructed.
// After the move into m_identity the `identity` parameter is spent, so the writers are given the
// member, which also lives as long as they do.
LocalRepository::LocalRepository(LocalDbService& localDb, WriterIdentity identity, WarehouseFetcher fetchWarehouses,
                                 QObject* parent)
    : QObject(parent),
      m_localDb(localDb),
      m_identity(std::move(identity)),
      m_warehouses(localDb, std::move(fetchWarehouses)),
      m_backfill(localDb),
      m_repairs(localDb),
      m_reads(localDb, m_backfill, m_repairs),
      m_records(localDb, m_identity),
      m_stock(localDb, m_warehouses),
      m_balances(localDb),
      m_balanceRetry(m_balances),
      m_invoices(localDb, m_identity, m_warehouses, m_balanceRetry),
      m_returns(localDb, m_identity, m_warehouses, m_balanceRetry) {}

// Members go in reverse order of declaration, so m_returns and m_invoices are gone before the
// retry, directory and identity they refer to. The store is only referenced and has to outlive
// this object.
LocalRepository::~LocalRepository() = default;

void LocalRepository::onInit() {
  // Started before the backfill is even scheduled and not awaited, so start-up goes on while the
  // balances are worked out.
  detach(m_balanceRetry.recalculateDue(), lcRepository(),
         QStringLiteral("LocalRepository: recalculating due balances"));
  // The delay is 3000 ms from this call. The lambda reaches m_backfill through `this`, and the
  // context object is that same member, so the callback's context and its target end together.
  Clock::singleShot(kBackfillDelay, &m_backfill, [this] { m_backfill.startSoon(); });
}

StoreChanges& LocalRepository::changes() {
  return m_localDb.changes();
}

// Clears the run state of all three holders at once; a new collaborator that does its work once
// per run needs its reset here too, or it would not look at freshly pulled data.
void LocalRepository::resetMaintenanceFlags() {
  m_backfill.reset();
  m_repairs.reset();
  m_warehouses.reset();
}

// The one coroutine here, because something has to follow the awaited step. The three bools keep
// the order persons, products, transactions down to resetTables, and a swapped pair would compile
// and empty the wrong tables.
QCoro::Task<> LocalRepository::clearLocalData(bool persons, bool products, bool transactions) {
  co_await m_localDb.clearTablesAndOperations(CacheTable::resetTables(persons, products, transactions));
  // Runs only once the clear has finished: a reset before it would let a read use up a
  // once-per-run repair on rows about to vanish, and a clear that throws leaves the flags alone.
  // It resets all of them even when a single group was cleared. The repository must still exist
  // when the coroutine resumes here.
  resetMaintenanceFlags();
}

// The pattern of the forwarders below: the parameters die when this function returns, while the
// task may still be suspended. A collaborator's coroutine therefore has to take its arguments by
// value, as those of InvoiceWriter do; a reference parameter would dangle after the first
// suspension.
QCoro::Task<QList<SaleModel>> LocalRepository::getSales(std::optional<QString> customerId,
                                                        std::optional<bool> isQuotation, bool includeDeleted) {
  return m_reads.getSales(std::move(customerId), isQuotation, includeDeleted);
}

QCoro::Task<QList<PurchaseModel>> LocalRepository::getPurchases(std::optional<QString> supplierId,
                                                                bool includeDeleted) {
  return m_reads.getPurchases(std::move(supplierId), includeDeleted);
}

QCoro::Task<QList<VaultTransactionModel>> LocalRepository::getTransactions(std::optional<QString> personId,
                                                                           bool includeDeleted) {
  return m_reads.getTransactions(std::move(personId), includeDeleted);
}

QCoro::Task<QList<PersonModel>> LocalRepository::getPersons(std::optional<QString> type) {
  return m_reads.getPersons(std::move(type));
}

QCoro::Task<std::optional<PersonModel>> LocalRepository::getPerson(QString id) {
  return m_reads.getPerson(std::move(id));
}

QCoro::Task<QList<ProductModel>> LocalRepository::getProducts(std::optional<QString> supplierId) {
  return m_reads.getProducts(std::move(supplierId));
}

QCoro::Task<std::optional<ProductModel>> LocalRepository::getProduct(QString id) {
  return m_reads.getProduct(std::move(id));
}

QCoro::Task<std::optional<ProductModel>> LocalRepository::getProductByName(QString name) {
  return m_reads.getProductByName(std::move(name));
}

QCoro::Task<std::optional<ProductModel>> LocalRepository::getProductByBarcode(QString code) {
  return m_reads.getProductByBarcode(std::move(code));
}

QCoro::Task<QList<CategoryModel>> LocalRepository::getCategories(QString type) {
  return m_reads.getCategories(std::move(type));
}

QCoro::Task<QList<ExpenseModel>> LocalRepository::getExpenses() {
  return m_reads.getExpenses();
}

QCoro::Task<std::optional<SaleModel>> LocalRepository::getSale(QString id) {
  return m_reads.getSale(std::move(id));
}

QCoro::Task<std::optional<PurchaseModel>> LocalRepository::getPurchase(QString id) {
  return m_reads.getPurchase(std::move(id));
}

QCoro::Task<QList<SaleItemModel>> LocalRepository::getSaleItems(QString saleId) {
  return m_reads.getSaleItems(std::move(saleId));
}

QCoro::Task<QList<PurchaseItemModel>> LocalRepository::getPurchaseItems(QString purchaseId) {
  return m_reads.getPurchaseItems(std::move(purchaseId));
}

QCoro::Task<QHash<QString, QList<SaleItemModel>>> LocalRepository::getMultiSaleItems(QStringList saleIds) {
  return m_reads.getMultiSaleItems(std::move(saleIds));
}

QCoro::Task<QHash<QString, QList<PurchaseItemModel>>> LocalRepository::getMultiPurchaseItems(QStringList purchaseIds) {
  return m_reads.getMultiPurchaseItems(std::move(purchaseIds));
}

QCoro::Task<QList<ItemMovementModel>> LocalRepository::getProductMovements(QString productId) {
  return m_reads.getProductMovements(std::move(productId));
}

// Asks the directory rather than m_reads, since an empty cache may have to be filled by the fetch
// that only the directory was given.
QCoro::Task<QList<WarehouseModel>> LocalRepository::getWarehouses() {
  return m_warehouses.warehouses();
}

QCoro::Task<QList<WarehouseStockModel>> LocalRepository::getWarehouseStocks(QString warehouseId) {
  return m_reads.getWarehouseStocks(std::move(warehouseId));
}

QCoro::Task<QList<WarehouseStockModel>> LocalRepository::getAllWarehouseStocks() {
  return m_reads.getAllWarehouseStocks();
}

QCoro::Task<QHash<QString, DateTime>> LocalRepository::getLastTransactionDates() {
  return m_reads.getLastTransactionDates();
}

QCoro::Task<> LocalRepository::upsertPerson(PersonModel person) {
  return m_records.upsertPerson(std::move(person));
}

QCoro::Task<PersonModel> LocalRepository::updatePerson(QString id, PersonChanges changes) {
  return m_records.updatePerson(std::move(id), std::move(changes));
}

QCoro::Task<> LocalRepository::deletePerson(QString id) {
  return m_records.deletePerson(std::move(id));
}

// For example, the editor opens at 10 and saves 12, a change of +2. If a sale took 3 meanwhile,
// the cached 7 becomes 9, not 12. Leaving out `startingStock` measures the change from the cached
// 7 instead, giving +5 and losing the sale's effect.
QCoro::Task<ProductModel> LocalRepository::upsertProduct(ProductModel product, std::optional<double> startingStock) {
  return m_stock.upsertProduct(std::move(product), startingStock);
}

QCoro::Task<ProductModel> LocalRepository::editProduct(QString id, ProductChanges changes, double stockChange) {
  return m_stock.editProduct(std::move(id), std::move(changes), stockChange);
}

QCoro::Task<ProductImportOutcome> LocalRepository::importProducts(ProductImport import) {
  return m_stock.importProducts(std::move(import));
}

// Handled by the record writer, unlike the other product writes, which go to m_stock.
QCoro::Task<> LocalRepository::deleteProduct(QString id) {
  return m_records.deleteProduct(std::move(id));
}

QCoro::Task<> LocalRepository::upsertCategory(CategoryModel category) {
  return m_records.upsertCategory(std::move(category));
}

QCoro::Task<> LocalRepository::deleteCategory(QString id) {
  return m_records.deleteCategory(std::move(id));
}

// `category` already carries the new name, so the old one has to come separately to find the
// records to move.
QCoro::Task<> LocalRepository::renameCategory(CategoryModel category, QString oldName) {
  return m_records.renameCategory(std::move(category), std::move(oldName));
}

QCoro::Task<> LocalRepository::addExpense(ExpenseModel expense) {
  return m_records.addExpense(std::move(expense));
}

QCoro::Task<ExpenseModel> LocalRepository::updateExpense(QString id, ExpenseChanges changes) {
  return m_records.updateExpense(std::move(id), std::move(changes));
}

QCoro::Task<> LocalRepository::deleteExpense(QString id) {
  return m_records.deleteExpense(std::move(id));
}

// Nothing here follows up with the balance; a caller adding a person's row has to call
// recalculatePersonBalance once this task has finished.
QCoro::Task<> LocalRepository::addTransaction(VaultTransactionModel row) {
  return m_records.addTransaction(std::move(row));
}

QCoro::Task<VaultTransactionModel> LocalRepository::addLedgerRow(VaultTransactionModel row) {
  return m_records.addLedgerRow(std::move(row));
}

QCoro::Task<> LocalRepository::updateTransaction(VaultTransactionModel row) {
  return m_records.updateTransaction(std::move(row));
}

QCoro::Task<> LocalRepository::deleteTransaction(QString id) {
  return m_records.deleteTransaction(std::move(id));
}

QCoro::Task<> LocalRepository::markSaleAsReturn(QString saleId) {
  return m_records.markSaleAsReturn(std::move(saleId));
}

QCoro::Task<> LocalRepository::markPurchaseAsReturn(QString purchaseId) {
  return m_records.markPurchaseAsReturn(std::move(purchaseId));
}

QCoro::Task<> LocalRepository::updateSaleItemReturnQuantity(QString lineId, double returned) {
  return m_records.updateSaleItemReturnQuantity(std::move(lineId), returned);
}

QCoro::Task<> LocalRepository::updatePurchaseItemReturnQuantity(QString lineId, double returned) {
  return m_records.updatePurchaseItemReturnQuantity(std::move(lineId), returned);
}

// Goes through m_records, which is built from the store and the identity alone, so the write lock
// inside m_invoices does not cover it. An edit that also changes lines or stock belongs in
// performAtomicSaleUpdate.
QCoro::Task<> LocalRepository::updateSale(SaleModel sale) {
  return m_records.updateSale(std::move(sale));
}

QCoro::Task<> LocalRepository::updatePurchase(PurchaseModel purchase) {
  return m_records.updatePurchase(std::move(purchase));
}

QCoro::Task<> LocalRepository::deleteSale(QString id) {
  return m_records.deleteSale(std::move(id));
}

QCoro::Task<> LocalRepository::deletePurchase(QString id) {
  return m_records.deletePurchase(std::move(id));
}

QCoro::Task<> LocalRepository::addSaleItem(SaleItemModel line) {
  return m_records.addSaleItem(std::move(line));
}

// `delta` and `price` are neighbouring doubles, and the first three arguments are all strings, so
// the compiler catches no mix-up. A delta of -3 takes three base units out of stock, +3 puts them
// in.
QCoro::Task<> LocalRepository::adjustProductStockAtomic(QString productId, QString reason, QString movementType,
                                                        std::optional<QString> warehouseId, double delta,
                                                        double price) {
  return m_stock.adjustProductStockAtomic(std::move(productId), std::move(reason), std::move(movementType),
                                          std::move(warehouseId), delta, price);
}

QCoro::Task<> LocalRepository::logItemMovement(ItemMovementModel movement) {
  return m_stock.logItemMovement(std::move(movement));
}

QCoro::Task<> LocalRepository::deleteItemMovement(QString id) {
  return m_stock.deleteItemMovement(std::move(id));
}

QCoro::Task<> LocalRepository::deleteMovementsForReference(QString reference) {
  return m_stock.deleteMovementsForReference(std::move(reference));
}

// Calls m_balances directly, past m_balanceRetry, so the caller gets the new balance but this path
// does not use the retry that follows an invoice.
QCoro::Task<double> LocalRepository::recalculatePersonBalance(QString personId) {
  return m_balances.recalculate(std::move(personId));
}

// The explicit SaleModel picks the line and result types through InvoiceKind, and quotations take
// this path as well, being SaleModel too. InvoiceWriter's header declares the template without a
// body, so another invoice type would link only if it is instantiated beside the definition.
QCoro::Task<LocalRepository::SaleInvoice> LocalRepository::performAtomicSaleInsertion(
    std::optional<QString> warehouseId, QList<SaleItemModel> items, SaleModel sale,
    std::optional<VaultTransactionModel> payment, StockLimit limit) {
  return m_invoices.insert<SaleModel>(std::move(warehouseId), std::move(items), std::move(sale), std::move(payment),
                                      limit);
}

// Passes no limit, so StockLimit::None applies and a purchase is not checked against the
// warehouse's stock.
QCoro::Task<LocalRepository::PurchaseInvoice> LocalRepository::performAtomicPurchaseInsertion(
    std::optional<QString> warehouseId, QList<PurchaseItemModel> items, PurchaseModel purchase,
    std::optional<VaultTransactionModel> payment) {
  return m_invoices.insert<PurchaseModel>(std::move(warehouseId), std::move(items), std::move(purchase),
                                          std::move(payment));
}

QCoro::Task<SaleModel> LocalRepository::addSale(SaleModel sale) {
  return m_invoices.addSale(std::move(sale));
}

// Reserves nothing: an insertion takes its own serial inside its transaction. If this gives 41 and
// another invoice of the same numbering commits first, that one can take 41, so read the final
// number from the invoice returned by the write.
QCoro::Task<int> LocalRepository::getNextSerialNumber(bool isQuotation, std::optional<QString> prefix) {
  return m_invoices.nextSerialNumber(isQuotation, std::move(prefix));
}

// `sale` is the edited form and `stored` the one it replaces; both are SaleModel, so swapping them
// compiles. Under StockLimit::WarehouseStock, a warehouse holding 2 of a product whose stored line
// took 5 can cover an edited line of up to 7; moved to another warehouse, the sale has only what
// that one holds.
QCoro::Task<LocalRepository::SaleInvoice> LocalRepository::performAtomicSaleUpdate(QList<SaleItemModel> items,
                                                                                   SaleModel sale, SaleModel stored,
                                                                                   StockLimit limit) {
  return m_invoices.update<SaleModel>(std::move(items), std::move(sale), std::move(stored), limit);
}

QCoro::Task<LocalRepository::PurchaseInvoice> LocalRepository::performAtomicPurchaseUpdate(
    QList<PurchaseItemModel> items, PurchaseModel purchase, PurchaseModel stored) {
  return m_invoices.update<PurchaseModel>(std::move(items), std::move(purchase), std::move(stored));
}

// Uses the same m_backfill that onInit schedules, but gives the caller a task to await.
QCoro::Task<> LocalRepository::backfillHistoricalInvoiceSnapshots() {
  return m_backfill.run();
}

QCoro::Task<ReturnOutcome<SaleModel>> LocalRepository::returnSale(QString saleId, int decimals) {
  return m_returns.returnInvoice<SaleModel>(std::move(saleId), decimals);
}

// With a line of 10 of which 4 are already returned, 6 are open: a `quantity` of 6 is accepted and
// 7 refused. `quantityText` is wording for the notes, so the caller has to keep it in step with
// `quantity`.
QCoro::Task<ReturnOutcome<SaleModel>> LocalRepository::returnSaleLine(QString lineId, double quantity,
                                                                      QString quantityText, int decimals) {
  return m_returns.returnLine<SaleModel>(std::move(lineId), quantity, std::move(quantityText), decimals);
}

QCoro::Task<ReturnOutcome<SaleModel>> LocalRepository::cancelSale(QString saleId) {
  return m_returns.cancel<SaleModel>(std::move(saleId));
}

QCoro::Task<ReturnOutcome<PurchaseModel>> LocalRepository::returnPurchase(QString purchaseId, int decimals) {
  return m_returns.returnInvoice<PurchaseModel>(std::move(purchaseId), decimals);
}

QCoro::Task<ReturnOutcome<PurchaseModel>> LocalRepository::returnPurchaseLine(QString lineId, double quantity,
                                                                              QString quantityText, int decimals) {
  return m_returns.returnLine<PurchaseModel>(std::move(lineId), quantity, std::move(quantityText), decimals);
}

QCoro::Task<ReturnOutcome<PurchaseModel>> LocalRepository::cancelPurchase(QString purchaseId) {
  return m_returns.cancel<PurchaseModel>(std::move(purchaseId));
}
