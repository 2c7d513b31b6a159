#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/accounts/user_device_model.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/stock/stock_transfer_model.h"
#include "data/models/stock/warehouse_model.h"
#include "data/models/stock/warehouse_stock_model.h"

class AuthService;
class BackendClient;
class LocalDbService;

// The operations that talk to backend tables directly instead of going through the record cache and the queue:
// warehouses and their stock rows, stock transfers, the product and person reads of the warehouse and quotation
// screens, the store's settings, the device registry and the server-side reset of the store's data. Each needs a
// connection when it runs; nothing is queued for later.
//
// Writes to warehouses, warehouse stock rows and item movements are mirrored into the local record cache (without
// a queued operation) once the backend accepted them; without a local store the backend write still counts.
//
// Results: readers give an empty list, none or 0 on failure and log "<operation> error: ..."; writers a screen
// waits for give none on success and otherwise the text to show (an Arabic message of their own checks, else the
// error's own text). getPerson and the device-registry operations let errors reach the caller.
//
// Rows are confined to the store by the backend's row-level security; the store key is AuthService::activeUserId.
class APP_EXPORT DatabaseService : public QObject {
  Q_OBJECT

 public:
  // `localDb` may be null: nothing is mirrored then.
  DatabaseService(BackendClient* client, AuthService* auth, LocalDbService* localDb, QObject* parent = nullptr);

  // Live warehouses: the default first, then by name from Z to A.
  QCoro::Task<QList<WarehouseModel>> getWarehouses();
  QCoro::Task<QList<WarehouseStockModel>> getWarehouseStocks(QString warehouseId);
  QCoro::Task<QList<ProductModel>> getProducts();
  // The live default warehouse, else any live warehouse; none when there is none or on failure.
  QCoro::Task<std::optional<WarehouseModel>> getDefaultWarehouse();
  // The same, but a failed read throws: none means the store has no live warehouse.
  QCoro::Task<std::optional<WarehouseModel>> findDefaultWarehouse();
  // Live transfers, newest first, with both warehouse names and the items with their product names.
  QCoro::Task<QList<StockTransferModel>> getStockTransfers();
  QCoro::Task<std::optional<PersonModel>> getPerson(QString personId);
  // The product's stock in the warehouse. Without a row, when the warehouse is the default one and the product's
  // total stock is above 0, a row holding that total is created and its stock returned.
  QCoro::Task<double> getProductStockInWarehouse(QString productId, QString warehouseId);
  // None without a signed-in store, without a row, or on failure.
  QCoro::Task<std::optional<QString>> getSetting(QString key);
  QCoro::Task<QList<UserDeviceModel>> getUserDevices(QString userId);

  QCoro::Task<std::optional<QString>> upsertWarehouse(WarehouseModel warehouse);
  QCoro::Task<std::optional<QString>> deleteWarehouse(QString warehouseId);
  // The transfer, its items, both stock rows of every item and the two movement rows, all or nothing, applied once
  // per transfer id (given here when the transfer has none).
  QCoro::Task<std::optional<QString>> createStockTransfer(StockTransferModel transfer);
  // Moves the product's stock in the warehouse by `delta` through the stock-delta procedure, under a new operation
  // id, so changes from two devices add up. Errors are logged, never passed on.
  QCoro::Task<void> updateWarehouseStock(QString productId, QString warehouseId, double delta);
  // True when the backend stored the value; false without a signed-in store or on failure (logged), so the
  // caller can try again later.
  QCoro::Task<bool> saveSetting(QString key, QString value);
  QCoro::Task<void> registerDevice(UserDeviceModel device);
  // Removes the device's row from the signed-in store's registry (device management); other stores keep theirs.
  QCoro::Task<void> unregisterDevice(QString deviceId);
  // Empties the chosen groups of the store's data on the backend in one transaction; only the store's owner may.
  QCoro::Task<std::optional<QString>> resetAllData(bool persons, bool products, bool transactions);

 private:
  QString activeUserId() const;
  QCoro::Task<void> mirror(QString table, QJsonArray rows);

  QPointer<BackendClient> m_client;
  QPointer<AuthService> m_auth;
  QPointer<LocalDbService> m_localDb;
};
