#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/item_movement_model.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "services/localdb/local_db_service.h"
#include "services/rules/warehouse_stock_rule.h"

// The repository's writes as one transaction job on the database worker performs them. Every writer, from a single
// record to a whole invoice, is one LocalDbService::runInTransaction job that reads the current records, changes
// them and queues their operations through this class, so no other write can come between its read and its write,
// and a failure at any step leaves nothing of it. Every read sees the writes made before it in the same job. Runs on
// the worker thread: it touches nothing but the store it is given.
class APP_EXPORT StoreTransaction {
 public:
  explicit StoreTransaction(LocalStore& store) : m_store(store) {}

  // Runs change(StoreTransaction&) as one transaction job of the store and gives its result.
  template <typename Change>
  static auto run(LocalDbService& localDb, Change change) {
    return localDb.runInTransaction([change = std::move(change)](LocalStore& store) mutable {
      StoreTransaction transaction(store);
      return change(transaction);
    });
  }

  // The live cached document, or none for a missing or deleted one.
  std::optional<QJsonObject> document(const QString& table, const QString& id);
  // Whether the table holds the record, deleted or not.
  bool holds(const QString& table, const QString& id);
  QList<QJsonObject> liveDocuments(const QString& table);
  // The live documents of one group, from the copy's index (CacheStore::getGroupRecords).
  QList<QJsonObject> liveGroupDocuments(const QString& table, const QString& group);
  // Every record of the table as its reader builds it, deleted ones included (CacheStore::getTypedRecords).
  template <typename Record>
  QList<Record> allRecords(const QString& table) {
    return m_store.cache.getTypedRecords<Record>(table, true, std::nullopt);
  }
  // The same as their reader builds them, each built once while it stays unchanged (CacheStore::getTypedRecords);
  // throws as the reader does.
  template <typename Record>
  QList<Record> liveGroupRecords(const QString& table, const QString& group) {
    return m_store.cache.getTypedRecords<Record>(table, false, group);
  }

  // The document first, then exactly one operation for it, which carries the document or, when given, `payload`.
  void cacheAndQueue(const QString& table, const QString& operation, const QString& id, const QJsonObject& document,
                     const std::optional<QJsonObject>& payload = std::nullopt);
  // Marks the cached record deleted and queues its "delete" ({"id": id} unless another payload is given). The delete
  // is queued even when the record is not cached, so the backend drops its copy either way.
  void softDeleteAndQueue(const QString& table, const QString& id, const QJsonObject& payload = {});
  // Sets one key of a live cached document and queues the whole document; a missing or deleted one is left alone.
  void changeDocument(const QString& table, const QString& id, const QString& key, const QJsonValue& value,
                      const QString& operation);

  // A line's product: the live product of the line's id; only a line without an id is matched by name, to the
  // first live product (cache order) of the same name, trimmed and lower-cased. A product renamed since the line
  // was written is still its product, and another that took its old name never is.
  std::optional<ProductModel> findProduct(const std::optional<QString>& id, const QString& name);
  std::optional<ProductModel> findProductById(const std::optional<QString>& id);
  std::optional<ProductModel> findProductByName(const QString& name);
  // Caches the product's map, its stock to the quantity precision (Money::roundQuantity); nothing is queued.
  void cacheProduct(const ProductModel& product);
  // Queues the product's own fields as any product write does. Its stock travels only as stock deltas, so a new
  // product is sent with stock 0 and an existing one without its stock: no stock is ever counted twice.
  void queueProduct(const ProductModel& product, bool isNew);
  // Each delta has its own operation id, by which the backend applies it once. `kind` names the change (an invoice
  // or movement type: "sale", "purchase_return", "adjustment", ...), by which the backend checks a staff member's
  // right. `extra` adds payload keys.
  void queueProductStockDelta(const QString& productId, double delta, const WarehouseStockRule::StockChangeKind& kind,
                              const QString& reason, const QJsonObject& extra = {});
  // A change of a product's stock by `delta` in a warehouse, the product already cached with its stock after it:
  // the warehouse's row moves (changeWarehouseStock), then the product's delta is queued behind the warehouse's,
  // so that the backend reads the share of a warehouse without a row before the product's stock has moved.
  void moveStock(const QString& productId, const std::optional<QString>& warehouseId, double productStockAfter,
                 double delta, const WarehouseStockRule::StockChangeKind& kind, const QString& reason,
                 const QJsonObject& extra = {});
  // Moves the product's row in the warehouse by `delta` and queues the warehouse delta. A warehouse without a row
  // starts from its share of the product's stock before the change. No warehouse or a zero delta: nothing.
  // `productPending`: the product's own delta follows (see WarehouseStockRule::deltaPayload).
  void changeWarehouseStock(const QString& productId, const std::optional<QString>& warehouseId,
                            double productStockAfter, double delta, const WarehouseStockRule::StockChangeKind& kind,
                            bool productPending);

  // The product's stock in the warehouse as stored now: its row's, else the share of a warehouse without a row
  // (WarehouseStockRule::shareWithoutRow); the product's own stock when no warehouse is named.
  double warehouseStock(const ProductModel& product, const std::optional<QString>& warehouseId);

  // Gives the movement its id and creation time when it has none.
  void logItemMovement(ItemMovementModel movement);
  void deleteItemMovement(const QString& id);
  // Deletes every live movement whose notes name the invoice `reference` (its number or id).
  void deleteMovementsForReference(const QString& reference);
  // Deletes the movements of a stored invoice: those written for its lines (a line's movement carries the line's
  // id), and older ones written for no line whose notes name the invoice's id, or its `number` right after its
  // kind's `numberMarker`, so that a purchase of reference 5 or another device's sale 5 keeps its movements.
  void deleteInvoiceMovements(const QStringList& lineIds, const QString& invoiceId, const QString& number,
                              const QString& numberMarker);

  // Writes a vault row with its person's balance snapshot when it names a person and has none yet.
  void addTransaction(VaultTransactionModel row);
  // The live person, or none.
  std::optional<PersonModel> person(const QString& id);
  // The persons whose balance is due for recalculation (BalanceMarks).
  void markBalanceDue(const QString& personId);
  void clearBalanceDue(const QString& personId);
  QStringList balancesDue();

 private:
  bool isDefaultWarehouse(const QString& warehouseId);

  LocalStore& m_store;
  // Built at the first need and kept up to date by this job's own writes (no one else writes during the job).
  std::optional<QHash<QString, QString>> m_productIdsByName;
};
