#include "services/repository/stock_writer.h"

#include <QSet>

#include "core/errors.h"
#include "core/logging.h"
#include "data/models/catalogue/category_model.h"
#include "data/models/record_id.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/store_transaction.h"
#include "services/localdb/sync_operations.h"
#include "services/repository/warehouse_directory.h"

namespace {

const QString kManualAdjustment = QStringLiteral("manual_adjustment");
// The category chips' "all", never a category of its own.
const QString kAllCategories = QStringLiteral("الكل");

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

// The stored product with what the add sheet typed over it: its stock raised by the sheet's quantity, and every
// optional field the sheet left blank kept.
ProductModel toppedUp(const ProductModel& stored, const ProductModel& typed) {
  ProductModel result = typed;
  result.id = stored.id;
  result.stock = stored.stock + typed.stock;
  if (!result.unit || result.unit->trimmed().isEmpty()) result.unit = stored.unit;
  if (!result.barcode || result.barcode->trimmed().isEmpty()) result.barcode = stored.barcode;
  if (!result.supplierId) result.supplierId = stored.supplierId;
  if (!result.imageUrl) result.imageUrl = stored.imageUrl;
  if (!result.expiryDate) result.expiryDate = stored.expiryDate;
  if (!result.subUnitName) result.subUnitName = stored.subUnitName;
  if (!result.createdBy) result.createdBy = stored.createdBy;
  if (result.category.trimmed().isEmpty()) result.category = stored.category;
  if (result.conversionFactor <= 1) result.conversionFactor = stored.conversionFactor;
  if (result.price == 0) result.price = stored.price;
  if (result.costPrice == 0) result.costPrice = stored.costPrice;
  if (result.priceWholesale == 0) result.priceWholesale = stored.priceWholesale;
  if (result.priceHalfWholesale == 0) result.priceHalfWholesale = stored.priceHalfWholesale;
  if (result.subUnitPrice == 0) result.subUnitPrice = stored.subUnitPrice;
  return result;
}

// A product not stored yet, with its stock: the warehouse's row and an opening balance follow a stock other than 0.
void writeNewProduct(StoreTransaction& transaction, const ProductModel& product,
                     const std::optional<QString>& warehouseId) {
  const QString id = *product.id;
  transaction.cacheAndQueue(CacheTable::kProducts, SyncOperation::kUpsert, id, product.toMap());
  if (product.stock == 0) return;
  const QString kind = QStringLiteral("opening_balance");
  transaction.changeWarehouseStock(id, warehouseId, product.stock, product.stock, kind, false);
  transaction.logItemMovement(
      movement(id, kind, product.stock, product.costPrice, QStringLiteral("رصيد افتتاحي"), std::nullopt));
}

// A stored product whose stock, already set to what it becomes, moved by `difference`: the default warehouse's
// row and a manual adjustment follow a difference other than 0.
void writeStoredProduct(StoreTransaction& transaction, const ProductModel& product, double difference,
                        const std::optional<QString>& warehouseId) {
  const QString id = *product.id;
  transaction.cacheProduct(product);
  transaction.queueProduct(product, false);
  if (difference == 0) return;
  const QString kind = QStringLiteral("adjustment");
  transaction.moveStock(id, warehouseId, product.stock, difference, kind, kManualAdjustment);
  transaction.logItemMovement(
      movement(id, kind, difference, product.costPrice, QStringLiteral("تسوية يدوية"), std::nullopt));
}

// Whether the two records hold the same values; the update time aside (a record without one maps to the time now).
bool sameFields(const ProductModel& a, const ProductModel& b) {
  QJsonObject first = a.toMap();
  QJsonObject second = b.toMap();
  first.remove(QStringLiteral("updated_at"));
  second.remove(QStringLiteral("updated_at"));
  return first == second;
}

// Whether a movement of the product was logged after `time`.
bool stockMovedSince(StoreTransaction& transaction, const QString& productId, const DateTime& time) {
  for (const QJsonObject& document : transaction.liveGroupDocuments(CacheTable::kMovements, productId)) {
    const ItemMovementModel logged = ItemMovementModel::fromMap(document);
    if (logged.createdAt.value_or(logged.date) > time) return true;
  }
  return false;
}

}  // namespace

// The default warehouse is chosen before the transaction (it may be fetched from the backend once per run); the
// product is read, changed and queued inside it. The warehouse row follows the change in the default warehouse, and
// the movement names no warehouse.
QCoro::Task<ProductModel> StockWriter::upsertProduct(ProductModel product, std::optional<double> startingStock) {
  const bool named = !product.id;
  if (!product.id) product.id = newRecordId();
  product.updatedAt = DateTime::now();
  const std::optional<QString> warehouseId = co_await m_warehouses.defaultWarehouseId();

  const auto job = [product, startingStock, named, warehouseId](StoreTransaction& transaction) mutable {
    // A product without an id whose name (blanks and letter case aside) a live product carries is that product:
    // its quantity tops the stock up, and what the new record leaves blank keeps the stored value.
    if (named) {
      if (const std::optional<ProductModel> same = transaction.findProductByName(product.name)) {
        product = toppedUp(*same, product);
        startingStock = same->stock;
      }
    }
    const std::optional<ProductModel> existing = transaction.findProductById(product.id);
    if (!existing) {
      writeNewProduct(transaction, product, warehouseId);
      return product;
    }
    // The editor changed the quantity it showed, which other writers (a sale on this till, a pull from another)
    // may have moved since: only the editor's own change is applied, to the stock as it is now.
    const double difference = product.stock - startingStock.value_or(existing->stock);
    product.stock = existing->stock + difference;
    writeStoredProduct(transaction, product, difference, warehouseId);
    return product;
  };
  co_return co_await StoreTransaction::run(m_localDb, job);
}

QCoro::Task<ProductModel> StockWriter::editProduct(QString id, ProductChanges changes, double stockChange) {
  changes.updatedAt = DateTime::now();
  const std::optional<QString> warehouseId = co_await m_warehouses.defaultWarehouseId();
  const auto job = [id, changes, stockChange, warehouseId](StoreTransaction& transaction) {
    const std::optional<ProductModel> stored = transaction.findProductById(id);
    if (!stored) throw RecordGoneError(QStringLiteral("هذا المنتج محذوف، فلا يمكن تعديله"));
    ProductModel product = stored->copyWith(stored->stock + stockChange, changes);
    for (std::optional<QString>* text : {&product.barcode, &product.unit, &product.subUnitName})
      if (*text && (*text)->trimmed().isEmpty()) text->reset();
    writeStoredProduct(transaction, product, stockChange, warehouseId);
    return product;
  };
  co_return co_await StoreTransaction::run(m_localDb, job);
}

QCoro::Task<> StockWriter::adjustProductStockAtomic(QString productId, QString reason, QString movementType,
                                                    std::optional<QString> warehouseId, double delta, double price) {
  if (!warehouseId && delta != 0) warehouseId = co_await m_warehouses.defaultWarehouseId();
  const auto job = [productId, reason, movementType, warehouseId, delta, price](StoreTransaction& transaction) {
    std::optional<ProductModel> product = transaction.findProductById(productId);
    if (!product) return;
    product->stock += delta;  // a product's own stock is not bounded; it may go below zero
    transaction.cacheProduct(*product);
    transaction.moveStock(productId, warehouseId, product->stock, delta, movementType, reason);
    if (delta == 0) return;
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

// One transaction for the whole file: rows are matched against the store as it is, and each sees what the rows
// before it wrote. A stored product keeps its stock when the file's stock does not apply to it (the import was told
// so, or a movement was logged after the export); an unchanged product is not written again.
QCoro::Task<ProductImportOutcome> StockWriter::importProducts(ProductImport import) {
  const std::optional<QString> warehouseId = co_await m_warehouses.defaultWarehouseId();
  const auto job = [import, warehouseId](StoreTransaction& transaction) {
    QList<ProductModel> stored;
    for (const QJsonObject& document : transaction.liveDocuments(CacheTable::kProducts))
      stored << ProductModel::fromMap(document);
    ProductImportIndex index(stored);
    QSet<QString> categories;
    for (const QJsonObject& document : transaction.liveDocuments(CacheTable::kCategories)) {
      const CategoryModel category = CategoryModel::fromMap(document);
      if (category.type == QLatin1String("product")) categories.insert(category.name);
    }
    // Per product, whether its stock may still be set from the file: decided at its first row, before this
    // import's own movements.
    QHash<QString, bool> settable;
    const DateTime now = DateTime::now();
    ProductImportOutcome outcome;
    for (const ProductImportRow& row : import.rows) {
      // The index gives the id; the product is read as this job left it, a rename by barcode included.
      const std::optional<ProductModel> matched = index.match(row);
      const std::optional<ProductModel> current =
          matched ? transaction.findProductById(matched->id) : std::optional<ProductModel>();
      ProductModel product = ProductImportRules::merged(current, row);
      // The row's category, or a new product's default, gets its record when it has none.
      const QString category = product.category.trimmed();
      const bool named = row.fields.category || !current;
      if (named && !categories.contains(category) && !category.isEmpty() && category != kAllCategories) {
        CategoryModel added;
        added.id = newRecordId();
        added.name = category;
        transaction.cacheAndQueue(CacheTable::kCategories, SyncOperation::kUpsert, *added.id, added.toMap());
        categories.insert(category);
      }
      if (!current) {
        product.id = newRecordId();
        product.updatedAt = now;
        writeNewProduct(transaction, product, warehouseId);
        settable.insert(*product.id, true);
        index.add(product);
        ++outcome.added;
        continue;
      }
      ++outcome.updated;
      const QString id = *current->id;
      if (row.stock && import.applyStoredStock) {
        if (!settable.contains(id))
          settable.insert(id, !import.exportedAt || !stockMovedSince(transaction, id, *import.exportedAt));
        if (settable.value(id))
          product.stock = *row.stock;
        else if (!outcome.movedStock.contains(product.name))
          outcome.movedStock << product.name;
      }
      index.add(product);
      if (sameFields(product, *current)) continue;
      product.updatedAt = now;
      writeStoredProduct(transaction, product, product.stock - current->stock, warehouseId);
    }
    return outcome;
  };
  co_return co_await StoreTransaction::run(m_localDb, job);
}
