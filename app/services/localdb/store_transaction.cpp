/*
 * Reads records from the store's cache, changes them there and puts the matching operation in the
 * sync queue. Plain records go through cacheAndQueue() and softDeleteAndQueue(). Product stock
 * takes another path: cacheProduct() stores the quantity, queueProduct() keeps it out of the
 * operation, and the change itself is queued as deltas, one for the warehouse row and one for the
 * product. Between calls the object keeps a name index of the products, which is built on the
 * first lookup by name.
 */
#include "services/localdb/store_transaction.h"

#include <QSet>
#include <algorithm>

#include "core/utils/date_time.h"
#include "core/utils/money.h"
#include "data/models/record_id.h"
#include "data/models/record_map.h"
#include "data/models/stock/warehouse_model.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_store.h"
#include "services/localdb/sync_operations.h"
#include "services/rules/movement_reference.h"
#include "services/rules/vault_ledger.h"
#include "services/rules/warehouse_stock_rule.h"

namespace {

// The index and the lookups must build their keys the same way: " Blue Pen " and "blue pen" both
// give "blue pen" here.
QString nameKey(const QString& name) {
  return name.trimmed().toLower();
}

}  // namespace

std::optional<QJsonObject> StoreTransaction::document(const QString& table, const QString& id) {
  return m_store.cache.getCachedRecordById(table, id);
}

bool StoreTransaction::holds(const QString& table, const QString& id) {
  return m_store.cache.getCachedRecordById(table, id, /*includeDeleted=*/true).has_value();
}

QList<QJsonObject> StoreTransaction::liveDocuments(const QString& table) {
  return m_store.cache.getCachedRecords(table);
}

QList<QJsonObject> StoreTransaction::liveGroupDocuments(const QString& table, const QString& group) {
  return m_store.cache.getGroupRecords(table, group);
}

// Each call adds a queue row of its own, so a record written twice in a job is queued twice, in
// the order of the calls.
void StoreTransaction::cacheAndQueue(const QString& table, const QString& operation, const QString& id,
                                     const QJsonObject& document, const std::optional<QJsonObject>& payload) {
  m_store.cache.updateCacheRecord(table, id, document);
  m_store.queue.enqueueOperation(table, operation, id, payload.value_or(document));
}

void StoreTransaction::softDeleteAndQueue(const QString& table, const QString& id, const QJsonObject& payload) {
  m_store.cache.softDeleteCacheRecord(table, id);
  m_store.queue.enqueueOperation(table, SyncOperation::kDelete, id,
                                 payload.isEmpty() ? QJsonObject{{QStringLiteral("id"), id}} : payload);
}

void StoreTransaction::changeDocument(const QString& table, const QString& id, const QString& key,
                                      const QJsonValue& value, const QString& operation) {
  std::optional<QJsonObject> changed = document(table, id);
  if (!changed) return;
  changed->insert(key, value);
  cacheAndQueue(table, operation, id, *changed);
}

std::optional<ProductModel> StoreTransaction::findProduct(const std::optional<QString>& id, const QString& name) {
  if (id && !id->isEmpty()) return findProductById(id);
  return findProductByName(name);
}

std::optional<ProductModel> StoreTransaction::findProductById(const std::optional<QString>& id) {
  if (!id || id->isEmpty()) return std::nullopt;
  const std::optional<QJsonObject> found = document(CacheTable::kProducts, *id);
  if (!found) return std::nullopt;
  return ProductModel::fromMap(*found);
}

std::optional<ProductModel> StoreTransaction::findProductByName(const QString& name) {
  if (!m_productIdsByName) {
    // One pass over the catalogue per job instead of one per line.
    m_productIdsByName.emplace();
    for (const QJsonObject& product : liveDocuments(CacheTable::kProducts)) {
      const QString id = RecordMap::text(product, "id", QString());
      const QString key = nameKey(RecordMap::text(product, "name", QString()));
      // The first product of a name keeps it: with "Pen" under id a and then "pen" under id b, the
      // key "pen" stays with a. A product without an id is left out, as the index could not lead
      // back to it.
      if (!id.isEmpty() && !m_productIdsByName->contains(key)) m_productIdsByName->insert(key, id);
    }
  }
  const auto found = m_productIdsByName->constFind(nameKey(name));
  if (found == m_productIdsByName->cend()) return std::nullopt;
  // The index holds ids, not products. Reading the product again by its id gives its current
  // fields, and gives none when this job has deleted it since the index was built.
  return findProductById(*found);
}

void StoreTransaction::cacheProduct(const ProductModel& product) {
  const QString id = product.id.value_or(QString());
  ProductModel stored = product;
  // Only the cached copy is rounded; the caller's product keeps the stock it had.
  stored.stock = Money::roundQuantity(product.stock);
  m_store.cache.updateCacheRecord(CacheTable::kProducts, id, stored.toMap());
  // Without an index there is nothing to update, since the first lookup by name will find this
  // product in the cache. Once there is one, a product added later in the job must be entered here
  // to be found by name.
  if (m_productIdsByName && !product.isDeleted) {
    const QString key = nameKey(product.name);
    if (!m_productIdsByName->contains(key)) m_productIdsByName->insert(key, id);
  }
}

void StoreTransaction::queueProduct(const ProductModel& product, bool isNew) {
  const QString id = product.id.value_or(QString());
  if (isNew) {
    // A new product with stock 12 is cached with 12 but sent with 0. The 12 reaches the queue only
    // if the caller also queues it as a delta, which this method does not do.
    ProductModel opening = product;
    opening.stock = 0;
    m_store.queue.enqueueOperation(CacheTable::kProducts, SyncOperation::kUpsert, id, opening.toMap());
    return;
  }
  QJsonObject map = product.toMap();
  // The key is taken out rather than set to 0, because an update that carries 0 would state a
  // stock of zero.
  map.remove(QStringLiteral("stock"));
  m_store.queue.enqueueOperation(CacheTable::kProducts, SyncOperation::kUpdate, id, map);
}

void StoreTransaction::queueProductStockDelta(const QString& productId, double delta,
                                              const WarehouseStockRule::StockChangeKind& kind, const QString& reason,
                                              const QJsonObject& extra) {
  QJsonObject payload{{QStringLiteral("product_id"), productId},
                      {QStringLiteral("delta"), Money::roundQuantity(delta)},
                      {WarehouseStockRule::kKind, kind.kind},
                      {QStringLiteral("reason"), reason}};
  if (!kind.invoiceId.isEmpty()) payload.insert(WarehouseStockRule::kInvoiceId, kind.invoiceId);
  // Extra keys go in last, so one that is also set above, such as "reason" or "delta", replaces
  // that value.
  for (auto it = extra.begin(); it != extra.end(); ++it) payload.insert(it.key(), it.value());
  // The operation is filed under a fresh id, and the product is named only by "product_id" in the
  // payload. A search of the queue by the product's own id therefore does not find its deltas.
  m_store.queue.enqueueOperation(CacheTable::kProducts, SyncOperation::kStockDelta, newRecordId(), payload);
}

void StoreTransaction::moveStock(const QString& productId, const std::optional<QString>& warehouseId,
                                 double productStockAfter, double delta,
                                 const WarehouseStockRule::StockChangeKind& kind, const QString& reason,
                                 const QJsonObject& extra) {
  // With no warehouse this call returns without a change, and the product's delta below is still
  // queued.
  changeWarehouseStock(productId, warehouseId, productStockAfter, delta, kind, true);
  queueProductStockDelta(productId, delta, kind, reason, extra);
}

// Reads the live warehouses anew on each call, so a default changed earlier in the same job
// counts. The whole list goes to the rule, which picks the default from the ids and flags
// together.
bool StoreTransaction::isDefaultWarehouse(const QString& warehouseId) {
  QList<std::pair<QString, bool>> warehouses;
  for (const QJsonObject& document : liveDocuments(CacheTable::kWarehouses)) {
    const WarehouseModel warehouse = WarehouseModel::fromMap(document);
    warehouses.append({warehouse.id.value_or(QString()), warehouse.isDefault});
  }
  return WarehouseStockRule::defaultWarehouseId(warehouses) == warehouseId;
}

double StoreTransaction::warehouseStock(const ProductModel& product, const std::optional<QString>& warehouseId) {
  if (!warehouseId) return product.stock;
  double otherRows = 0;
  for (const QJsonObject& row : m_store.cache.getProductStockRows(product.id.value_or(QString()))) {
    if (RecordMap::text(row, "warehouse_id", QString()) == *warehouseId) return RecordMap::amount(row, "stock");
    // A matching row returns from inside the loop, so when the sum is used it covers every row of
    // the product, all of them in other warehouses. With a stock of 10 and rows of 3 and 2, the
    // rule below is given 10 and 5.
    otherRows += RecordMap::amount(row, "stock");
  }
  return WarehouseStockRule::shareWithoutRow(isDefaultWarehouse(*warehouseId), product.stock, otherRows);
}

void StoreTransaction::changeWarehouseStock(const QString& productId, const std::optional<QString>& warehouseId,
                                            double productStockAfter, double delta,
                                            const WarehouseStockRule::StockChangeKind& kind, bool productPending) {
  if (delta == 0 || !warehouseId) return;
  const QList<QJsonObject> rows = m_store.cache.getProductStockRows(productId);
  const auto found = std::find_if(rows.begin(), rows.end(), [&warehouseId](const QJsonObject& row) {
    return RecordMap::text(row, "warehouse_id", QString()) == *warehouseId;
  });
  double share = 0;
  if (found == rows.end()) {
    double otherRows = 0;
    for (const QJsonObject& row : rows) otherRows += RecordMap::amount(row, "stock");
    // The product already has its new stock, so the stock before the change is worked back from
    // the delta: a sale of 3 that left 7 gives 7 - (-3) = 10. Using the new stock here would count
    // the change twice, once in the share and once in the delta applied to the row.
    share = WarehouseStockRule::shareWithoutRow(isDefaultWarehouse(*warehouseId), productStockAfter - delta, otherRows);
  }
  const QJsonObject row =
      WarehouseStockRule::rowAfterChange(found != rows.end() ? std::optional<QJsonObject>(*found) : std::nullopt, share,
                                         *warehouseId, productId, delta, DateTime::now().toIsoString(), newRecordId());
  // The row is cached under its own id, while the queued operation gets a fresh id and is built
  // from the delta, not from the row's resulting stock.
  m_store.cache.updateCacheRecord(CacheTable::kWarehouseStocks, RecordMap::text(row, "id", QString()), row);
  m_store.queue.enqueueOperation(
      CacheTable::kWarehouseStocks, SyncOperation::kStockDelta, newRecordId(),
      WarehouseStockRule::deltaPayload(*warehouseId, productId, delta, kind, productPending));
}

// The movement is a copy, so an id or time filled in here does not reach the caller. A movement
// written for an invoice line must come with the line's id, or deleteInvoiceMovements() can find
// it only by its notes.
void StoreTransaction::logItemMovement(ItemMovementModel movement) {
  if (!movement.id) movement.id = newRecordId();
  if (!movement.createdAt) movement.createdAt = DateTime::now();
  cacheAndQueue(CacheTable::kMovements, SyncOperation::kUpsert, *movement.id, movement.toMap());
}

void StoreTransaction::deleteItemMovement(const QString& id) {
  softDeleteAndQueue(CacheTable::kMovements, id,
                     QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("is_deleted"), true}});
}

void StoreTransaction::deleteMovementsForReference(const QString& reference) {
  // An empty reference names no invoice, so it stops here and is never compared with the notes.
  if (reference.isEmpty()) return;
  // The loop runs over a list read beforehand, so deleting movements on the way does not disturb
  // it.
  for (const QJsonObject& movement : liveDocuments(CacheTable::kMovements)) {
    const QString id = RecordMap::text(movement, "id", QString());
    if (!id.isEmpty() && movementNotesReferTo(RecordMap::text(movement, "notes", QString()), reference))
      deleteItemMovement(id);
  }
}

void StoreTransaction::deleteInvoiceMovements(const QStringList& lineIds, const QString& invoiceId,
                                              const QString& number, const QString& numberMarker) {
  const QSet<QString> lines(lineIds.cbegin(), lineIds.cend());
  const QStringList numberMarkers{numberMarker};
  for (const QJsonObject& movement : liveDocuments(CacheTable::kMovements)) {
    const QString id = RecordMap::text(movement, "id", QString());
    if (id.isEmpty()) continue;
    // A movement with the id of one of the invoice's lines is deleted whatever its notes say. Any
    // other must name the invoice in its notes and must not carry the id of a sale or purchase
    // line. holds() also sees deleted lines, so a movement of another invoice's deleted line is
    // kept too.
    if (!lines.contains(id)) {
      const QString notes = RecordMap::text(movement, "notes", QString());
      if (!movementNotesReferTo(notes, invoiceId) && !movementNotesReferTo(notes, number, numberMarkers)) continue;
      // Another invoice's line: its notes may show the same number.
      if (holds(CacheTable::kSaleItems, id) || holds(CacheTable::kPurchaseItems, id)) continue;
    }
    deleteItemMovement(id);
  }
}

void StoreTransaction::addTransaction(VaultTransactionModel row) {
  if (!row.id) row.id = newRecordId();
  // The person is read as cached at this moment, so a balance changed earlier in the job is the
  // one the snapshot starts from. A row that already has a balanceAfter keeps it, and a missing or
  // deleted person is passed on as none.
  if (row.personId && !row.balanceAfter) VaultLedger::fillSnapshot(row, person(*row.personId));
  cacheAndQueue(CacheTable::kVault, SyncOperation::kUpsert, *row.id, row.toMap());
}

std::optional<PersonModel> StoreTransaction::person(const QString& id) {
  const std::optional<QJsonObject> found = document(CacheTable::kPersons, id);
  if (!found) return std::nullopt;
  return PersonModel::fromMap(*found);
}

void StoreTransaction::markBalanceDue(const QString& personId) {
  m_store.balanceMarks.mark(personId);
}

void StoreTransaction::clearBalanceDue(const QString& personId) {
  m_store.balanceMarks.clear(personId);
}

QStringList StoreTransaction::balancesDue() {
  return m_store.balanceMarks.marked();
}
