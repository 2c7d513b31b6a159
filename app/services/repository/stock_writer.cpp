#include "services/repository/stock_writer.h"

#include "core/logging.h"
#include "data/models/record_id.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/sync_operations.h"
#include "services/repository/store_transaction.h"
#include "services/repository/warehouse_directory.h"

namespace {

const QString kManualAdjustment = QStringLiteral("manual_adjustment");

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

// The default warehouse is chosen before the transaction (it may be fetched from the backend once per run); the
// product is read, changed and queued inside it. The warehouse row follows the change in the default warehouse, and
// the movement names no warehouse.
QCoro::Task<ProductModel> StockWriter::upsertProduct(ProductModel product) {
  if (!product.id) product.id = newRecordId();
  product.updatedAt = DateTime::now();
  const std::optional<QString> warehouseId = co_await m_warehouses.defaultWarehouseId();

  const auto job = [product, warehouseId](StoreTransaction& transaction) {
    const QString id = *product.id;
    // Matched by id only: a new product that shares a name with another is still new, and its first upsert is
    // what creates it on the backend.
    const std::optional<ProductModel> existing = transaction.findProductById(id);
    const double difference = existing ? product.stock - existing->stock : product.stock;
    if (existing) {
      transaction.cacheProduct(product);
      transaction.queueProduct(product, false);
      if (difference != 0) transaction.queueProductStockDelta(id, difference, kManualAdjustment);
    } else {
      transaction.cacheAndQueue(CacheTable::kProducts, SyncOperation::kUpsert, id, product.toMap());
    }
    if (difference == 0) return;
    transaction.changeWarehouseStock(id, warehouseId, product.stock, difference);
    transaction.logItemMovement(movement(
        id, existing ? QStringLiteral("adjustment") : QStringLiteral("opening_balance"), difference, product.costPrice,
        existing ? QStringLiteral("تسوية يدوية") : QStringLiteral("رصيد افتتاحي"), std::nullopt));
  };
  co_await StoreTransaction::run(m_localDb, job);
  co_return product;
}

QCoro::Task<> StockWriter::adjustProductStockAtomic(QString productId, QString reason, QString movementType,
                                                    std::optional<QString> warehouseId, double delta, double price) {
  if (!warehouseId && delta != 0) warehouseId = co_await m_warehouses.defaultWarehouseId();
  const auto job = [productId, reason, movementType, warehouseId, delta, price](StoreTransaction& transaction) {
    std::optional<ProductModel> product = transaction.findProductById(productId);
    if (!product) return;
    product->stock += delta;  // a product's own stock is not bounded; it may go below zero
    transaction.cacheProduct(*product);
    transaction.queueProductStockDelta(productId, delta, reason);
    if (delta == 0) return;
    transaction.changeWarehouseStock(productId, warehouseId, product->stock, delta);
    transaction.logItemMovement(movement(productId, movementType, delta, price, reason, warehouseId));
  };
  co_await StoreTransaction::run(m_localDb, job);
}

QCoro::Task<> StockWriter::logItemMovement(ItemMovementModel movement) {
  return StoreTransaction::run(m_localDb,
                               [movement](StoreTransaction& transaction) { transaction.logItemMovement(movement); });
}

QCoro::Task<> StockWriter::deleteItemMovement(QString id) {
  return StoreTransaction::run(m_localDb, [id](StoreTransaction& transaction) { transaction.deleteItemMovement(id); });
}

QCoro::Task<> StockWriter::deleteMovementsForReference(QString reference) {
  const auto job = [reference](StoreTransaction& transaction) { transaction.deleteMovementsForReference(reference); };
  try {
    co_await StoreTransaction::run(m_localDb, job);
  } catch (const std::exception& error) {
    qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                      << QStringLiteral("Deleting the movements of %1 failed:").arg(reference)
                                      << error.what();
  }
}
