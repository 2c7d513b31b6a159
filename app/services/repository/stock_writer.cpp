#include "services/repository/stock_writer.h"

#include "core/logging.h"
#include "data/models/record_id.h"
#include "data/models/record_map.h"
#include "services/invoices/movement_reference.h"
#include "services/invoices/warehouse_stock_rule.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_db_service.h"
#include "services/localdb/sync_operations.h"
#include "services/repository/record_writer.h"
#include "services/repository/warehouse_directory.h"

namespace {

const QString kManualAdjustment = QStringLiteral("manual_adjustment");

// Payloads are built outside the coroutines: GCC 12 cannot keep a braced list alive across a suspension.
QJsonObject productDelta(const QString& productId, double delta, const QString& reason) {
  return {
      {QStringLiteral("product_id"), productId}, {QStringLiteral("delta"), delta}, {QStringLiteral("reason"), reason}};
}

QJsonObject deletedMovement(const QString& id) {
  return {{QStringLiteral("id"), id}, {QStringLiteral("is_deleted"), true}};
}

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

QCoro::Task<ProductModel> StockWriter::upsertProduct(ProductModel product) {
  if (!product.id) product.id = newRecordId();
  product.updatedAt = DateTime::now();
  const QString id = *product.id;
  const QJsonObject map = product.toMap();

  // Matched by id only: a new product that shares a name with another is still new, and its first upsert is what
  // creates it on the backend.
  const std::optional<QJsonObject> existing = co_await m_localDb.getCachedRecordById(CacheTable::kProducts, id);
  const double difference = existing ? product.stock - RecordMap::amount(*existing, "stock") : product.stock;

  co_await m_localDb.updateCacheRecord(CacheTable::kProducts, id, map);
  if (!existing) {
    co_await m_localDb.enqueueOperation(CacheTable::kProducts, SyncOperation::kUpsert, id, map);
  } else {
    QJsonObject withoutStock = map;
    withoutStock.remove(QStringLiteral("stock"));
    co_await m_localDb.enqueueOperation(CacheTable::kProducts, SyncOperation::kUpdate, id, withoutStock);
    if (difference != 0) co_await queueProductStockDelta(id, difference, kManualAdjustment);
  }

  if (difference != 0) {
    co_await syncWarehouseStockLocal(id, std::nullopt, product.stock, difference);
    co_await logItemMovement(movement(
        id, existing ? QStringLiteral("adjustment") : QStringLiteral("opening_balance"), difference, product.costPrice,
        existing ? QStringLiteral("تسوية يدوية") : QStringLiteral("رصيد افتتاحي"), std::nullopt));
  }
  co_return product;
}

QCoro::Task<> StockWriter::adjustProductStockAtomic(QString productId, QString reason, QString movementType,
                                                    std::optional<QString> warehouseId, double delta, double price) {
  const std::optional<QJsonObject> document = co_await m_localDb.getCachedRecordById(CacheTable::kProducts, productId);
  if (!document) co_return;
  ProductModel product = ProductModel::fromMap(*document);
  product.stock += delta;  // a product's own stock is not bounded; it may go below zero
  co_await m_localDb.updateCacheRecord(CacheTable::kProducts, productId, product.toMap());
  co_await queueProductStockDelta(productId, delta, reason);

  if (!warehouseId) warehouseId = co_await m_warehouses.defaultWarehouseId();
  if (delta == 0) co_return;
  co_await syncWarehouseStockLocal(productId, warehouseId, product.stock, delta);
  co_await logItemMovement(movement(productId, movementType, delta, price, reason, warehouseId));
}

// Each delta carries its own operation id, by which the backend applies it once.
QCoro::Task<> StockWriter::queueProductStockDelta(QString productId, double delta, QString reason) {
  co_await m_localDb.enqueueOperation(CacheTable::kProducts, SyncOperation::kStockDelta, newRecordId(),
                                      productDelta(productId, delta, reason));
}

// The warehouse row follows the product's stock change locally, kept within 0..999999, while the queued delta is
// the full change for the backend to apply. A failure here is logged and leaves the caller's own writes standing.
QCoro::Task<> StockWriter::syncWarehouseStockLocal(QString productId, std::optional<QString> warehouseId,
                                                   double productStockAfter, double delta) {
  if (delta == 0) co_return;
  try {
    if (!warehouseId) warehouseId = co_await m_warehouses.defaultWarehouseId();
    if (!warehouseId) co_return;

    std::optional<QJsonObject> found;
    bool productHasRow = false;
    const QList<QJsonObject> rows = co_await m_localDb.getCachedRecords(CacheTable::kWarehouseStocks);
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
                                           DateTime::now().toIsoString(), newRecordId());
    co_await m_localDb.updateCacheRecord(CacheTable::kWarehouseStocks, RecordMap::text(row, "id", QString()), row);
    co_await m_localDb.enqueueOperation(CacheTable::kWarehouseStocks, SyncOperation::kStockDelta, newRecordId(),
                                        WarehouseStockRule::deltaPayload(*warehouseId, productId, delta));
  } catch (const std::exception& error) {
    qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                      << "Updating the warehouse row locally failed:" << error.what();
  }
}

QCoro::Task<> StockWriter::logItemMovement(ItemMovementModel movement) {
  if (!movement.id) movement.id = newRecordId();
  if (!movement.createdAt) movement.createdAt = DateTime::now();
  co_await m_records.cacheAndQueue(CacheTable::kMovements, SyncOperation::kUpsert, *movement.id, movement.toMap());
}

QCoro::Task<> StockWriter::deleteItemMovement(QString id) {
  co_await m_localDb.softDeleteCacheRecord(CacheTable::kMovements, id);
  co_await m_localDb.enqueueOperation(CacheTable::kMovements, SyncOperation::kDelete, id, deletedMovement(id));
}

QCoro::Task<> StockWriter::deleteMovementsForReference(QString reference) {
  if (reference.isEmpty()) co_return;
  try {
    const QList<QJsonObject> movements = co_await m_localDb.getCachedRecords(CacheTable::kMovements);
    for (const QJsonObject& document : movements) {
      const QString id = RecordMap::text(document, "id", QString());
      if (id.isEmpty() || !movementNotesReferTo(RecordMap::text(document, "notes", QString()), reference)) continue;
      co_await deleteItemMovement(id);
    }
  } catch (const std::exception& error) {
    qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                      << QStringLiteral("Deleting the movements of %1 failed:").arg(reference)
                                      << error.what();
  }
}
