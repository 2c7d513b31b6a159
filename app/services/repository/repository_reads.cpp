#include "services/repository/repository_reads.h"

#include <QSet>
#include <algorithm>

#include "core/logging.h"
#include "data/models/record_map.h"
#include "services/invoices/vault_ledger.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/record_lists.h"
#include "services/repository/sale_repairs.h"
#include "services/repository/snapshot_backfill.h"

using namespace RecordLists;

namespace {

// One stock row per key: a later row of a key replaces the one taken only when it is strictly newer, or when the
// taken one has no update time while it has one. Keys keep the order of their first appearance.
template <typename KeyOf>
QList<WarehouseStockModel> onePerKey(const QList<QJsonObject>& documents, KeyOf keyOf) {
  QList<WarehouseStockModel> rows;
  QHash<QString, qsizetype> indexOfKey;
  for (const QJsonObject& document : documents) {
    WarehouseStockModel row = WarehouseStockModel::fromMap(document);
    const QString key = keyOf(row);
    const auto taken = indexOfKey.constFind(key);
    if (taken == indexOfKey.constEnd()) {
      indexOfKey.insert(key, rows.size());
      rows.append(std::move(row));
      continue;
    }
    WarehouseStockModel& current = rows[*taken];
    if (row.updatedAt && (!current.updatedAt || *current.updatedAt < *row.updatedAt)) current = std::move(row);
  }
  return rows;
}

}  // namespace

QCoro::Task<QList<QJsonObject>> RepositoryReads::readDocuments(QString table, bool includeDeleted) {
  if (includeDeleted) co_return co_await m_localDb.getAllCachedRecords(table);
  co_return co_await m_localDb.getCachedRecords(table);
}

// Until the snapshot backfill has completed in this run, a record read without its balance snapshot starts it, and
// the table is read again afterwards.
QCoro::Task<QList<QJsonObject>> RepositoryReads::readDocumentsWithSnapshots(
    QString table, bool includeDeleted, std::function<bool(const QJsonObject&)> needsSnapshot) {
  QList<QJsonObject> documents = co_await readDocuments(table, includeDeleted);
  if (m_backfill.done() || std::none_of(documents.cbegin(), documents.cend(), needsSnapshot)) co_return documents;
  co_await m_backfill.run();
  co_return co_await readDocuments(table, includeDeleted);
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

QCoro::Task<QList<SaleModel>> RepositoryReads::getSales(std::optional<QString> customerId,
                                                        std::optional<bool> isQuotation, bool includeDeleted) {
  const QList<QJsonObject> documents =
      co_await readDocumentsWithSnapshots(CacheTable::kSales, includeDeleted, [](const QJsonObject& document) {
        return VaultLedger::lacksSnapshot(document) && !RecordMap::trueOnlyFlag(document, "is_quotation");
      });
  const auto keep = [&customerId, &isQuotation](const SaleModel& sale) {
    return (!customerId || sale.customerId == customerId) && (!isQuotation || sale.isQuotation == *isQuotation);
  };

  QList<SaleModel> sales;
  if (!m_repairs.done()) {
    // The repairs look at the whole list read, before any filter.
    QList<SaleModel> all = co_await m_repairs.run(toRecords<SaleModel>(documents));
    for (SaleModel& sale : all)
      if (keep(sale)) sales.append(std::move(sale));
  } else {
    QList<SaleModel> candidates = toRecords<SaleModel>(whereText(documents, "customer_id", customerId));
    for (SaleModel& sale : candidates)
      if (keep(sale)) sales.append(std::move(sale));
  }
  sortNewestFirst(sales);
  co_return sales;
}

QCoro::Task<QList<PurchaseModel>> RepositoryReads::getPurchases(std::optional<QString> supplierId,
                                                                bool includeDeleted) {
  const QList<QJsonObject> documents =
      co_await readDocumentsWithSnapshots(CacheTable::kPurchases, includeDeleted, VaultLedger::lacksSnapshot);
  QList<PurchaseModel> purchases = toRecords<PurchaseModel>(whereText(documents, "supplier_id", supplierId));
  sortNewestFirst(purchases);
  co_return purchases;
}

QCoro::Task<QList<VaultTransactionModel>> RepositoryReads::getTransactions(std::optional<QString> personId,
                                                                           bool includeDeleted) {
  const QList<QJsonObject> documents =
      co_await readDocumentsWithSnapshots(CacheTable::kVault, includeDeleted, [](const QJsonObject& document) {
        return VaultLedger::lacksSnapshot(document) && !RecordMap::isAbsent(document.value(QLatin1String("person_id")));
      });
  co_return ledgerRows(documents, personId);
}

QCoro::Task<QList<PersonModel>> RepositoryReads::getPersons(std::optional<QString> type) {
  const QList<QJsonObject> documents = co_await m_localDb.getCachedRecords(CacheTable::kPersons);
  co_return persons(documents, type);
}

QCoro::Task<std::optional<PersonModel>> RepositoryReads::getPerson(QString id) {
  const std::optional<QJsonObject> document = co_await m_localDb.getCachedRecordById(CacheTable::kPersons, id);
  co_return toRecord<PersonModel>(document);
}

QCoro::Task<QList<ProductModel>> RepositoryReads::getProducts(std::optional<QString> supplierId) {
  const QList<QJsonObject> documents = co_await m_localDb.getCachedRecords(CacheTable::kProducts);
  QList<ProductModel> products = toRecords<ProductModel>(whereText(documents, "supplier_id", supplierId));
  std::sort(products.begin(), products.end(),
            [](const ProductModel& a, const ProductModel& b) { return a.name < b.name; });
  co_return products;
}

QCoro::Task<std::optional<ProductModel>> RepositoryReads::getProduct(QString id) {
  const std::optional<QJsonObject> document = co_await m_localDb.getCachedRecordById(CacheTable::kProducts, id);
  co_return toRecord<ProductModel>(document);
}

QCoro::Task<std::optional<ProductModel>> RepositoryReads::getProductByName(QString name) {
  const QString wanted = name.trimmed().toLower();
  const QList<QJsonObject> products = co_await m_localDb.getCachedRecords(CacheTable::kProducts);
  for (const QJsonObject& document : products)
    if (RecordMap::text(document, "name", QString()).trimmed().toLower() == wanted)
      co_return ProductModel::fromMap(document);
  co_return std::nullopt;
}

QCoro::Task<QList<CategoryModel>> RepositoryReads::getCategories(QString type) {
  const QList<QJsonObject> documents = co_await m_localDb.getCachedRecords(CacheTable::kCategories);
  QList<CategoryModel> categories = toRecords<CategoryModel>(documents);
  categories.removeIf([&type](const CategoryModel& category) { return category.type != type; });
  co_return categories;
}

QCoro::Task<QList<ExpenseModel>> RepositoryReads::getExpenses() {
  const QList<QJsonObject> documents = co_await m_localDb.getCachedRecords(CacheTable::kExpenses);
  QList<ExpenseModel> expenses = toRecords<ExpenseModel>(documents);
  sortNewestFirst(expenses);
  co_return expenses;
}

QCoro::Task<std::optional<SaleModel>> RepositoryReads::getSale(QString id) {
  co_return co_await readRecordWithSnapshot<SaleModel>(CacheTable::kSales, std::move(id), true);
}

QCoro::Task<std::optional<PurchaseModel>> RepositoryReads::getPurchase(QString id) {
  co_return co_await readRecordWithSnapshot<PurchaseModel>(CacheTable::kPurchases, std::move(id), false);
}

QCoro::Task<QList<SaleItemModel>> RepositoryReads::getSaleItems(QString saleId) {
  const QList<QJsonObject> documents = co_await m_localDb.getCachedRecords(CacheTable::kSaleItems);
  QList<SaleItemModel> lines;
  for (const QJsonObject& document : documents)
    if (RecordMap::text(document, "sale_id", QString()) == saleId) lines.append(SaleItemModel::fromMap(document));
  co_return lines;
}

QCoro::Task<QList<PurchaseItemModel>> RepositoryReads::getPurchaseItems(QString purchaseId) {
  const QList<QJsonObject> documents = co_await m_localDb.getCachedRecords(CacheTable::kPurchaseItems);
  co_return toRecords<PurchaseItemModel>(whereText(documents, "purchase_id", purchaseId));
}

namespace {

// The lines of several invoices in one pass over the table: invoice id -> its lines in cache order.
template <typename Line>
QHash<QString, QList<Line>> groupLines(const QList<QJsonObject>& documents, const char* invoiceKey,
                                       const QStringList& invoiceIds) {
  const QSet<QString> wanted(invoiceIds.cbegin(), invoiceIds.cend());
  QHash<QString, QList<Line>> lines;
  for (const QJsonObject& document : documents) {
    const std::optional<QString> invoiceId = RecordMap::text(document, invoiceKey);
    if (invoiceId && wanted.contains(*invoiceId)) lines[*invoiceId].append(Line::fromMap(document));
  }
  return lines;
}

}  // namespace

QCoro::Task<QHash<QString, QList<SaleItemModel>>> RepositoryReads::getMultiSaleItems(QStringList saleIds) {
  if (saleIds.isEmpty()) co_return {};
  const QList<QJsonObject> documents = co_await m_localDb.getCachedRecords(CacheTable::kSaleItems);
  co_return groupLines<SaleItemModel>(documents, "sale_id", saleIds);
}

QCoro::Task<QHash<QString, QList<PurchaseItemModel>>> RepositoryReads::getMultiPurchaseItems(QStringList purchaseIds) {
  if (purchaseIds.isEmpty()) co_return {};
  const QList<QJsonObject> documents = co_await m_localDb.getCachedRecords(CacheTable::kPurchaseItems);
  co_return groupLines<PurchaseItemModel>(documents, "purchase_id", purchaseIds);
}

QCoro::Task<QList<ItemMovementModel>> RepositoryReads::getProductMovements(QString productId) {
  const QList<QJsonObject> documents = co_await m_localDb.getCachedRecords(CacheTable::kMovements);
  QList<ItemMovementModel> movements = toRecords<ItemMovementModel>(whereText(documents, "product_id", productId));
  sortNewestFirst(movements);
  co_return movements;
}

QCoro::Task<QList<WarehouseStockModel>> RepositoryReads::getWarehouseStocks(QString warehouseId) {
  const QList<QJsonObject> documents = co_await m_localDb.getCachedRecords(CacheTable::kWarehouseStocks);
  co_return onePerKey(whereText(documents, "warehouse_id", warehouseId),
                      [](const WarehouseStockModel& row) { return row.productId; });
}

QCoro::Task<QList<WarehouseStockModel>> RepositoryReads::getAllWarehouseStocks() {
  try {
    const QList<QJsonObject> documents = co_await m_localDb.getCachedRecords(CacheTable::kWarehouseStocks);
    co_return onePerKey(
        documents, [](const WarehouseStockModel& row) { return row.warehouseId + QLatin1Char('_') + row.productId; });
  } catch (const std::exception& error) {
    qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                      << "Reading the warehouse stock failed:" << error.what();
  }
  co_return {};
}

QCoro::Task<QHash<QString, DateTime>> RepositoryReads::getLastTransactionDates() {
  const QList<QJsonObject> documents = co_await m_localDb.getCachedRecords(CacheTable::kVault);
  QHash<QString, DateTime> lastDates;
  for (const QJsonObject& document : documents) {
    const VaultTransactionModel row = VaultTransactionModel::fromMap(document);
    if (!row.personId) continue;
    const auto entry = lastDates.find(*row.personId);
    if (entry == lastDates.end())
      lastDates.insert(*row.personId, row.date);
    else if (*entry < row.date)
      *entry = row.date;
  }
  co_return lastDates;
}
