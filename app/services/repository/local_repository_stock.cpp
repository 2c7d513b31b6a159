/*
 * Applies stock changes to the cached products and warehouse rows and queues them for the backend.
 * A product upsert or a stock adjustment writes the product first, passes the change on to
 * syncWarehouseStockLocal and then logs an item movement that says why the stock moved. The
 * warehouse step is given the product's stock after the change, so that figure must be settled
 * before it runs. Movements can later be soft-deleted singly or by the reference in their notes.
 */
#include <algorithm>

#include "core/logging.h"
#include "data/models/record_map.h"
#include "services/invoices/movement_reference.h"
#include "services/invoices/warehouse_stock_rule.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "services/repository/local_repository_common.h"

namespace {

// The reason sent with a product delta when a saved product's stock differs from the cached one.
// The movement logged for the same change has its own type, "adjustment".
const QString kManualAdjustment = QStringLiteral("manual_adjustment");

// Payloads are built outside the coroutines: GCC 12 cannot keep a braced list alive across a suspension.
QJsonObject productDelta(const QString& productId, double delta, const QString& reason) {
  return {
      {QStringLiteral("product_id"), productId}, {QStringLiteral("delta"), delta}, {QStringLiteral("reason"), reason}};
}

// Besides the id, the payload carries the is_deleted flag, which the id-only payload of
// softDeleteAndQueue does not.
QJsonObject deletedMovement(const QString& id) {
  return {{QStringLiteral("id"), id}, {QStringLiteral("is_deleted"), true}};
}

// The quantity is signed: a change of -3 is logged as -3. The id and createdAt are not set here;
// logItemMovement fills them in when they are missing.
ItemMovementModel movement(QString productId, QString type, double quantity, double price, QString notes,
                           std::optional<QString> warehouseId) {
  ItemMovementModel result;
  result.productId = std::move(productId);
  result.type = std::move(type);
  result.quantity = quantity;
  result.price = price;
  result.date = DateTime::now();
  result.notes = std::move(notes);
  result.warehouseId = std::move(warehouseId);
  return result;
}

}  // namespace

// Takes product.stock as the amount wanted and derives the change from the cached document. With
// 10 cached and 7 passed in, the difference is -3: the cache gets 7, the backend gets an update
// without the stock plus a delta of -3, and the warehouse row and the movement are given -3 too.
// The returned product carries the id and update time set here, so a caller saving a new product
// learns its id from it.
QCoro::Task<ProductModel> LocalRepository::upsertProduct(ProductModel product) {
  if (!product.id) product.id = newId();
  product.updatedAt = DateTime::now();
  const QString id = *product.id;
  const QJsonObject map = product.toMap();

  // Matched by id only: a new product that shares a name with another is still new, and its first upsert is what
  // creates it on the backend.
  const std::optional<QJsonObject> existing = co_await m_localDb->getCachedRecordById(RepoTable::kProducts, id);
  // The cached stock has to be read before the cache is overwritten below; read afterwards, it
  // would equal product.stock and the difference would be 0. For a new product the whole stock
  // counts as the change.
  const double difference = existing ? product.stock - RecordMap::amount(*existing, "stock") : product.stock;

  co_await m_localDb->updateCacheRecord(RepoTable::kProducts, id, map);
  if (!existing) {
    // The full document already carries the opening stock, so no product delta is queued beside
    // it; that would count the stock twice.
    co_await m_localDb->enqueueOperation(RepoTable::kProducts, RepoOperation::kUpsert, id, map);
  } else {
    // The cache keeps the stock while the queued copy drops it; the change in stock travels as the
    // delta queued below.
    QJsonObject withoutStock = map;
    withoutStock.remove(QStringLiteral("stock"));
    co_await m_localDb->enqueueOperation(RepoTable::kProducts, RepoOperation::kUpdate, id, withoutStock);
    if (difference != 0) co_await queueProductStockDelta(id, difference, kManualAdjustment);
  }

  if (difference != 0) {
    // No warehouse is named, so the change goes to the default one. Opening stock takes this path
    // as well: a new product with a stock of 5 brings a change of 5.
    co_await syncWarehouseStockLocal(id, std::nullopt, product.stock, difference);
    co_await logItemMovement(movement(
        id, existing ? QStringLiteral("adjustment") : QStringLiteral("opening_balance"), difference, product.costPrice,
        existing ? QStringLiteral("تسوية يدوية") : QStringLiteral("رصيد افتتاحي"), std::nullopt));
  }
  co_return product;
}

// Adds the delta to the cached stock: 5 with a delta of -8 becomes -3. A product that is not
// cached is left alone, with nothing written, queued or logged.
QCoro::Task<> LocalRepository::adjustProductStockAtomic(QString productId, QString reason, QString movementType,
                                                        std::optional<QString> warehouseId, double delta,
                                                        double price) {
  const std::optional<QJsonObject> document = co_await m_localDb->getCachedRecordById(RepoTable::kProducts, productId);
  if (!document) co_return;
  ProductModel product = ProductModel::fromMap(*document);
  product.stock += delta;  // a product's own stock is not bounded; it may go below zero
  co_await m_localDb->updateCacheRecord(RepoTable::kProducts, productId, product.toMap());
  co_await queueProductStockDelta(productId, delta, reason);

  // Resolved here although syncWarehouseStockLocal could do it, because the movement below must
  // name the same warehouse. With no warehouse known it stays empty: the row sync then does
  // nothing, but the movement is still logged.
  if (!warehouseId) warehouseId = co_await resolveDefaultWarehouseId();
  if (delta == 0) co_return;
  co_await syncWarehouseStockLocal(productId, warehouseId, product.stock, delta);
  co_await logItemMovement(movement(productId, movementType, delta, price, reason, warehouseId));
}

// Each delta carries its own operation id, by which the backend applies it once.
QCoro::Task<> LocalRepository::queueProductStockDelta(QString productId, double delta, QString reason) {
  // The id passed to the queue is a fresh one for the operation, not the product's; the product is
  // named only in the payload.
  co_await m_localDb->enqueueOperation(RepoTable::kProducts, RepoOperation::kStockDelta, newId(),
                                       productDelta(productId, delta, reason));
}

// The warehouse row follows the product's stock change locally, kept within 0..999999, while the queued delta is
// the full change for the backend to apply. A failure here is logged and leaves the caller's own writes standing.
QCoro::Task<> LocalRepository::syncWarehouseStockLocal(QString productId, std::optional<QString> warehouseId,
                                                       double productStockAfter, double delta) {
  if (delta == 0) co_return;
  try {
    if (!warehouseId) warehouseId = co_await resolveDefaultWarehouseId();
    // Without a warehouse there is no row to change, so nothing is written or queued here.
    if (!warehouseId) co_return;

    std::optional<QJsonObject> found;
    // Tells a product with no row anywhere from one stocked only elsewhere. If it has a row in
    // warehouse A and the change is for B, found stays empty while this becomes true.
    bool productHasRow = false;
    const QList<QJsonObject> rows = co_await m_localDb->getCachedRecords(RepoTable::kWarehouseStocks);
    for (const QJsonObject& row : rows) {
      if (RecordMap::text(row, "product_id") != productId) continue;
      productHasRow = true;
      if (RecordMap::text(row, "warehouse_id") == warehouseId) {
        found = row;
        break;
      }
    }

    const QJsonObject row =
        WarehouseStockRule::rowAfterChange(found, productHasRow, *warehouseId, productId, productStockAfter, delta,
                                           DateTime::now().toIsoString(), newId());
    // The row is cached under the id it carries itself, not under the product's or the
    // warehouse's.
    co_await m_localDb->updateCacheRecord(RepoTable::kWarehouseStocks, RecordMap::text(row, "id", QString()), row);
    co_await m_localDb->enqueueOperation(RepoTable::kWarehouseStocks, RepoOperation::kStockDelta, newId(),
                                         WarehouseStockRule::deltaPayload(*warehouseId, productId, delta));
  } catch (const std::exception& error) {
    qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                      << "Updating the warehouse row locally failed:" << error.what();
  }
}

// The first warehouse marked as default wins, and if none is marked the first in the list stands
// in. With no warehouses the result is empty, so callers have to check it. An empty cache can make
// getWarehouses ask the backend.
QCoro::Task<std::optional<QString>> LocalRepository::resolveDefaultWarehouseId() {
  const QList<WarehouseModel> warehouses = co_await getWarehouses();
  if (warehouses.isEmpty()) co_return std::nullopt;
  const auto chosen = std::find_if(warehouses.cbegin(), warehouses.cend(),
                                   [](const WarehouseModel& warehouse) { return warehouse.isDefault; });
  co_return chosen != warehouses.cend() ? chosen->id : warehouses.first().id;
}

// An id or creation time that the caller has set is kept; only missing ones are filled in.
QCoro::Task<> LocalRepository::logItemMovement(ItemMovementModel movement) {
  if (!movement.id) movement.id = newId();
  if (!movement.createdAt) movement.createdAt = DateTime::now();
  co_await cacheAndQueue(RepoTable::kMovements, RepoOperation::kUpsert, *movement.id, movement.toMap());
}

QCoro::Task<> LocalRepository::deleteItemMovement(QString id) {
  co_await m_localDb->softDeleteCacheRecord(RepoTable::kMovements, id);
  co_await m_localDb->enqueueOperation(RepoTable::kMovements, RepoOperation::kDelete, id, deletedMovement(id));
}

// An empty reference deletes nothing. A failure ends the loop and is logged, not thrown: movements
// handled before it stay deleted and the remaining ones are not tried.
QCoro::Task<> LocalRepository::deleteMovementsForReference(QString reference) {
  if (reference.isEmpty()) co_return;
  try {
    const QList<QJsonObject> movements = co_await m_localDb->getCachedRecords(RepoTable::kMovements);
    for (const QJsonObject& document : movements) {
      const QString id = RecordMap::text(document, "id", QString());
      // A movement without an id cannot be addressed in the cache or the queue, so it is passed
      // over.
      if (id.isEmpty() || !movementNotesReferTo(RecordMap::text(document, "notes", QString()), reference)) continue;
      co_await deleteItemMovement(id);
    }
  } catch (const std::exception& error) {
    qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                      << QStringLiteral("Deleting the movements of %1 failed:").arg(reference)
                                      << error.what();
  }
}
