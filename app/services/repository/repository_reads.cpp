#include "services/repository/repository_reads.h"

#include <QSet>
#include <algorithm>

#include "core/logging.h"
#include "data/models/record_map.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/record_lists.h"
#include "services/repository/sale_repairs.h"
#include "services/repository/snapshot_backfill.h"
#include "services/rules/vault_ledger.h"

using namespace RecordLists;

namespace {

// One stock row per key: a later row of a key replaces the one taken only when it is strictly newer, or when the
// taken one has no update time while it has one. Keys keep the order of their first appearance. A table without two
// rows of one key (as a store holds it but for an offline race) is handed back as it is, not copied row by row.
template <typename KeyOf>
QList<WarehouseStockModel> onePerKey(const QList<WarehouseStockModel>& all, KeyOf keyOf) {
  QList<WarehouseStockModel> rows;
  bool copied = false;
  // Each key's position in the rows handed back, plus one (0 is a key not seen yet).
  QHash<decltype(keyOf(all.first())), qsizetype> positionOfKey;
  positionOfKey.reserve(all.size());
  for (qsizetype i = 0; i < all.size(); ++i) {
    const WarehouseStockModel& row = all.at(i);
    qsizetype& position = positionOfKey[keyOf(row)];
    if (position == 0) {
      if (copied) rows.append(row);
      position = copied ? rows.size() : i + 1;
      continue;
    }
    if (!copied) {
      rows = all.first(i);
      copied = true;
    }
    WarehouseStockModel& current = rows[position - 1];
    if (row.updatedAt && (!current.updatedAt || *current.updatedAt < *row.updatedAt)) current = row;
  }
  return copied ? rows : all;
}

}  // namespace

namespace {

bool saleNeedsSnapshot(const SaleModel& sale) {
  return !sale.previousBalance && !sale.isQuotation;
}

bool purchaseNeedsSnapshot(const PurchaseModel& purchase) {
  return !purchase.previousBalance;
}

bool rowNeedsSnapshot(const VaultTransactionModel& row) {
  return !row.previousBalance && row.personId;
}

}  // namespace

// A list is handed out as the store holds it: until the snapshot backfill has completed in this run, a record read
// without its balance snapshot starts it once the read was answered, and the screens have the snapshots at their next
// read.
template <typename Record>
QCoro::Task<QList<Record>> RepositoryReads::readWithSnapshots(QString table, bool includeDeleted,
                                                              std::optional<QString> group,
                                                              bool (*needsSnapshot)(const Record&),
                                                              bool (*before)(const Record&, const Record&)) {
  QList<Record> records = co_await m_localDb.getTypedRecords<Record>(table, includeDeleted, group, before);
  if (!m_backfill.done() && std::any_of(records.cbegin(), records.cend(), needsSnapshot)) m_backfill.startSoon();
  co_return records;
}

template <typename Record>
QCoro::Task<std::optional<Record>> RepositoryReads::readRecordWithSnapshot(QString table, QString id,
                                                                           bool quotationsHaveNone) {
  const std::optional<QJsonObject> document = co_await m_localDb.getCachedRecordById(table, id);
  if (!document || m_backfill.done() || !VaultLedger::lacksSnapshot(*document) ||
      (quotationsHaveNone && RecordMap::trueOnlyFlag(*document, "is_quotation")))
    co_return toRecord<Record>(document);
  co_await m_backfill.run();
  const std::optional<QJsonObject> again = co_await m_localDb.getCachedRecordById(table, id);
  co_return toRecord<Record>(again ? again : document);
}

// One customer's sales come from the index by customer, except at the first read of a run: the repairs look at the
// whole list, before any filter. The list is ordered on the database worker, so a read that filters nothing hands
// the list on as it came.
QCoro::Task<QList<SaleModel>> RepositoryReads::getSales(std::optional<QString> customerId,
                                                        std::optional<bool> isQuotation, bool includeDeleted) {
  const bool repairing = !m_repairs.done();
  // GCC 12: named first.
  const std::optional<QString> group = repairing ? std::nullopt : customerId;
  QList<SaleModel> sales = co_await readWithSnapshots<SaleModel>(CacheTable::kSales, includeDeleted, group,
                                                                 &saleNeedsSnapshot, &newestFirst);
  if (repairing) sales = co_await m_repairs.run(std::move(sales));
  if (repairing || (customerId && customerId->isEmpty()))
    sales = where(sales, customerId, [](const SaleModel& sale, const QString& id) { return sale.customerId == id; });
  co_return where(sales, isQuotation,
                  [](const SaleModel& sale, bool quotation) { return sale.isQuotation == quotation; });
}

QCoro::Task<QList<PurchaseModel>> RepositoryReads::getPurchases(std::optional<QString> supplierId,
                                                                bool includeDeleted) {
  const QList<PurchaseModel> purchases = co_await readWithSnapshots<PurchaseModel>(
      CacheTable::kPurchases, includeDeleted, supplierId, &purchaseNeedsSnapshot, &newestFirst);
  co_return where(purchases, supplierId,
                  [](const PurchaseModel& purchase, const QString& id) { return purchase.supplierId == id; });
}

QCoro::Task<QList<VaultTransactionModel>> RepositoryReads::getTransactions(std::optional<QString> personId,
                                                                           bool includeDeleted) {
  const QList<VaultTransactionModel> rows = co_await readWithSnapshots<VaultTransactionModel>(
      CacheTable::kVault, includeDeleted, personId, &rowNeedsSnapshot, &ledgerOrder);
  co_return where(rows, personId,
                  [](const VaultTransactionModel& row, const QString& id) { return row.personId == id; });
}

QCoro::Task<QList<PersonModel>> RepositoryReads::getPersons(std::optional<QString> type) {
  const QList<PersonModel> persons =
      co_await m_localDb.getTypedRecords<PersonModel>(CacheTable::kPersons, false, std::nullopt, &byName);
  co_return where(persons, type,
                  [](const PersonModel& person, const QString& wanted) { return person.type == wanted; });
}

QCoro::Task<std::optional<PersonModel>> RepositoryReads::getPerson(QString id) {
  const std::optional<QJsonObject> document = co_await m_localDb.getCachedRecordById(CacheTable::kPersons, id);
  co_return toRecord<PersonModel>(document);
}

QCoro::Task<QList<ProductModel>> RepositoryReads::getProducts(std::optional<QString> supplierId) {
  const QList<ProductModel> products =
      co_await m_localDb.getTypedRecords<ProductModel>(CacheTable::kProducts, false, std::nullopt, &byName);
  co_return where(products, supplierId,
                  [](const ProductModel& product, const QString& id) { return product.supplierId == id; });
}

QCoro::Task<std::optional<ProductModel>> RepositoryReads::getProduct(QString id) {
  const std::optional<QJsonObject> document = co_await m_localDb.getCachedRecordById(CacheTable::kProducts, id);
  co_return toRecord<ProductModel>(document);
}

// From the index by barcode: the products of the code alone are read, never the catalogue.
QCoro::Task<std::optional<ProductModel>> RepositoryReads::getProductByBarcode(QString code) {
  const QString wanted = code.trimmed();
  if (wanted.isEmpty()) co_return std::nullopt;
  const QList<ProductModel> products =
      co_await m_localDb.getTypedRecords<ProductModel>(CacheTable::kProducts, false, wanted, &byName);
  for (const ProductModel& product : products)
    if (product.barcode && product.barcode->trimmed() == wanted) co_return product;
  co_return std::nullopt;
}

// From the products' index by name: the catalogue is not walked.
QCoro::Task<std::optional<ProductModel>> RepositoryReads::getProductByName(QString name) {
  return m_localDb.getProductByName(std::move(name));
}

QCoro::Task<QList<CategoryModel>> RepositoryReads::getCategories(QString type) {
  const QList<QJsonObject> documents = co_await m_localDb.getCachedRecords(CacheTable::kCategories);
  QList<CategoryModel> categories = toRecords<CategoryModel>(documents);
  categories.removeIf([&type](const CategoryModel& category) { return category.type != type; });
  co_return categories;
}

QCoro::Task<QList<ExpenseModel>> RepositoryReads::getExpenses() {
  return m_localDb.getTypedRecords<ExpenseModel>(CacheTable::kExpenses, false, std::nullopt, &newestFirst);
}

QCoro::Task<std::optional<SaleModel>> RepositoryReads::getSale(QString id) {
  co_return co_await readRecordWithSnapshot<SaleModel>(CacheTable::kSales, std::move(id), true);
}

QCoro::Task<std::optional<PurchaseModel>> RepositoryReads::getPurchase(QString id) {
  co_return co_await readRecordWithSnapshot<PurchaseModel>(CacheTable::kPurchases, std::move(id), false);
}

QCoro::Task<QList<SaleItemModel>> RepositoryReads::getSaleItems(QString saleId) {
  const QList<SaleItemModel> lines =
      co_await m_localDb.getTypedRecords<SaleItemModel>(CacheTable::kSaleItems, false, saleId);
  co_return where(lines, std::optional<QString>(saleId),
                  [](const SaleItemModel& line, const QString& id) { return line.saleId == id; });
}

QCoro::Task<QList<PurchaseItemModel>> RepositoryReads::getPurchaseItems(QString purchaseId) {
  const QList<PurchaseItemModel> lines =
      co_await m_localDb.getTypedRecords<PurchaseItemModel>(CacheTable::kPurchaseItems, false, purchaseId);
  co_return where(lines, std::optional<QString>(purchaseId),
                  [](const PurchaseItemModel& line, const QString& id) { return line.purchaseId == id; });
}

namespace {

// The lines of several invoices in one pass over the table's typed copies (no map is decoded again): invoice id ->
// its lines in cache order.
template <typename Line>
QHash<QString, QList<Line>> groupLines(const QList<Line>& lines, QString Line::*invoiceId,
                                       const QStringList& invoiceIds) {
  const QSet<QString> wanted(invoiceIds.cbegin(), invoiceIds.cend());
  QHash<QString, QList<Line>> grouped;
  grouped.reserve(wanted.size());
  for (const Line& line : lines)
    if (wanted.contains(line.*invoiceId)) grouped[line.*invoiceId].append(line);
  return grouped;
}

}  // namespace

QCoro::Task<QHash<QString, QList<SaleItemModel>>> RepositoryReads::getMultiSaleItems(QStringList saleIds) {
  if (saleIds.isEmpty()) co_return {};
  const QList<SaleItemModel> lines = co_await m_localDb.getTypedRecords<SaleItemModel>(CacheTable::kSaleItems, false);
  co_return groupLines(lines, &SaleItemModel::saleId, saleIds);
}

QCoro::Task<QHash<QString, QList<PurchaseItemModel>>> RepositoryReads::getMultiPurchaseItems(QStringList purchaseIds) {
  if (purchaseIds.isEmpty()) co_return {};
  const QList<PurchaseItemModel> lines =
      co_await m_localDb.getTypedRecords<PurchaseItemModel>(CacheTable::kPurchaseItems, false);
  co_return groupLines(lines, &PurchaseItemModel::purchaseId, purchaseIds);
}

QCoro::Task<QList<ItemMovementModel>> RepositoryReads::getProductMovements(QString productId) {
  const QList<ItemMovementModel> movements =
      co_await m_localDb.getTypedRecords<ItemMovementModel>(CacheTable::kMovements, false, productId, &newestFirst);
  co_return where(movements, std::optional<QString>(productId),
                  [](const ItemMovementModel& movement, const QString& id) { return movement.productId == id; });
}

QCoro::Task<QList<WarehouseStockModel>> RepositoryReads::getWarehouseStocks(QString warehouseId) {
  const QList<WarehouseStockModel> rows =
      co_await m_localDb.getTypedRecords<WarehouseStockModel>(CacheTable::kWarehouseStocks, false);
  co_return onePerKey(where(rows, std::optional<QString>(warehouseId),
                            [](const WarehouseStockModel& row, const QString& id) { return row.warehouseId == id; }),
                      [](const WarehouseStockModel& row) { return row.productId; });
}

QCoro::Task<QList<WarehouseStockModel>> RepositoryReads::getAllWarehouseStocks() {
  try {
    const QList<WarehouseStockModel> rows =
        co_await m_localDb.getTypedRecords<WarehouseStockModel>(CacheTable::kWarehouseStocks, false);
    // The store hands out its kept listing while the table is unchanged; a written table gives a new one.
    if (!rows.isSharedWith(m_stockListing)) {
      // Rows written in place (the same keys at every place) of a listing without a repeated key have none either.
      const bool keysKept = !m_stockKeysRepeat && WarehouseStockModel::figuresWritten(rows, m_stockListing);
      m_stockRows = keysKept ? rows : onePerKey(rows, [](const WarehouseStockModel& row) {
        return std::pair(row.warehouseId, row.productId);
      });
      m_stockKeysRepeat = !m_stockRows.isSharedWith(rows);
      m_stockListing = rows;
    }
    // A copy: the coroutine's result takes over what it is given.
    co_return QList<WarehouseStockModel>(m_stockRows);
  } catch (const std::exception& error) {
    qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                      << "Reading the warehouse stock failed:" << error.what();
  }
  co_return {};
}

QCoro::Task<QHash<QString, DateTime>> RepositoryReads::getLastTransactionDates() {
  const QList<VaultTransactionModel> rows =
      co_await m_localDb.getTypedRecords<VaultTransactionModel>(CacheTable::kVault, false);
  QHash<QString, DateTime> lastDates;
  for (const VaultTransactionModel& row : rows) {
    if (!row.personId) continue;
    const auto entry = lastDates.find(*row.personId);
    if (entry == lastDates.end())
      lastDates.insert(*row.personId, row.date);
    else if (*entry < row.date)
      *entry = row.date;
  }
  co_return lastDates;
}
