#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "data/models/catalogue/item_movement_model.h"
#include "data/models/catalogue/product_model.h"
#include "services/rules/product_import.h"

class LocalDbService;
class WarehouseDirectory;

// The writers of a product's stock outside invoices: a product's stock travels to the backend only as deltas, each
// under its own operation id, and the product's warehouse row and a stock movement follow every change. Each writer
// is one store transaction, which reads the product's stock as it is at that moment.
class StockWriter {
 public:
  StockWriter(LocalDbService& localDb, WarehouseDirectory& warehouses) : m_localDb(localDb), m_warehouses(warehouses) {}

  // A new product's first upsert carries its stock; an existing one is updated without it, and its stock moves by
  // the editor's change: the product's stock less `startingStock`, the figure the editor started from (absent: the
  // cached stock at the call). That change is applied to the stock as cached then and travels as a delta, so a sale
  // made while the editor was open stays counted. A product without an id whose name (blanks and letter case aside)
  // a live product carries tops that product up by its stock. Returns the product as cached, with its id and update
  // time set.
  QCoro::Task<ProductModel> upsertProduct(ProductModel product, std::optional<double> startingStock = std::nullopt);
  // An edit sheet's save: only its `changes`, onto the product as stored now (a text field changed to blank, such
  // as the barcode, is cleared), and the stock moved by the sheet's own `stockChange`, in one transaction. Refuses
  // (RecordGoneError) a product deleted meanwhile. Returns the product as cached.
  QCoro::Task<ProductModel> editProduct(QString id, ProductChanges changes, double stockChange);
  // Writes an imported workbook's rows in one transaction: a row matched by name, else by barcode, updates that
  // product with what the row holds, any other adds a product; a missing product category is added. A stored
  // product's stock is set from its cell only when the import applies stored stock and, given the export's time, no
  // movement of the product was logged after it; otherwise it is kept and the product named in the outcome.
  QCoro::Task<ProductImportOutcome> importProducts(ProductImport import);
  // Moves a product's stock by a signed delta (base units) together with its warehouse row and a movement, whose
  // type names the change's kind for the backend as well. Does nothing when the product is not cached.
  QCoro::Task<> adjustProductStockAtomic(QString productId, QString reason, QString movementType,
                                         std::optional<QString> warehouseId, double delta, double price);
  QCoro::Task<> logItemMovement(ItemMovementModel movement);
  QCoro::Task<> deleteItemMovement(QString id);
  // Deletes the movements whose notes name the invoice `reference` (its display number or id). Never fails.
  QCoro::Task<> deleteMovementsForReference(QString reference);

 private:
  LocalDbService& m_localDb;
  WarehouseDirectory& m_warehouses;
};
