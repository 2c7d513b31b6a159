#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/item_movement_model.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/catalogue/vault_transaction_model.h"

struct LocalStore;

// The repository's writes as one transaction job on the database worker performs them, for the invoice
// insertions and edits: the same documents and queued operations as the single-record writers, without awaits, so
// that the whole invoice is one job that commits or rolls back as a unit. Every read sees the writes made before it
// in the same job. Runs on the worker thread: it touches nothing but the store it is given.
class APP_EXPORT InvoiceTransaction {
 public:
  explicit InvoiceTransaction(LocalStore& store) : m_store(store) {}

  // The document first, then exactly one operation for it.
  void cacheAndQueue(const QString& table, const QString& operation, const QString& id, const QJsonObject& document);
  void softDeleteAndQueue(const QString& table, const QString& id);

  // The live product with this id, else the first live product (cache order) of the same name, trimmed and
  // lower-cased.
  std::optional<ProductModel> findProduct(const std::optional<QString>& id, const QString& name);
  std::optional<ProductModel> findProductById(const std::optional<QString>& id);
  std::optional<ProductModel> findProductByName(const QString& name);
  // Caches the product's map; nothing is queued.
  void cacheProduct(const ProductModel& product);
  // Queues the product's own fields as any product write does. Its stock travels only as stock deltas, so a new
  // product is sent with stock 0 and an existing one without its stock: no stock is ever counted twice.
  void queueProduct(const ProductModel& product, bool isNew);
  // Each delta has its own operation id, by which the backend applies it once. `extra` adds payload keys.
  void queueProductStockDelta(const QString& productId, double delta, const QString& reason,
                              const QJsonObject& extra = {});
  // Moves the product's row in the warehouse by `delta` and queues the warehouse delta. No warehouse or a zero
  // delta: nothing.
  void changeWarehouseStock(const QString& productId, const std::optional<QString>& warehouseId,
                            double productStockAfter, double delta);
  void logItemMovement(ItemMovementModel movement);
  // Deletes every live movement whose notes name the invoice `reference` (its number or id).
  void deleteMovementsForReference(const QString& reference);
  // Writes a vault row with its person's balance snapshot when it names a person and has none yet.
  void addTransaction(VaultTransactionModel row);

  QList<QJsonObject> liveDocuments(const QString& table);
  std::optional<PersonModel> person(const QString& id);

 private:
  LocalStore& m_store;
  // Built at the first need and kept up to date by this job's own writes (no one else writes during the job).
  std::optional<QHash<QString, QString>> m_productIdsByName;
};
