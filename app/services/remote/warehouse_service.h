#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/stock/warehouse_model.h"
#include "data/models/stock/warehouse_stock_model.h"
#include "services/remote/remote_call.h"

class BackendClient;
class LocalDbService;

// The store's warehouses and their stock rows on the backend, with the product and person reads the warehouse and
// quotation screens make there. Writes to warehouses and stock rows are mirrored into the local record cache
// (without a queued operation) once the backend accepted them; without a local store the backend write still counts.
//
// Results: readers give an empty list, none or 0 on failure and log "<operation> error: ..."; writers a screen waits
// for give none on success and otherwise the text to show (an Arabic message of their own checks, else the error's
// own text). findDefaultWarehouse and getPerson let errors reach the caller.
class APP_EXPORT WarehouseService : public QObject {
  Q_OBJECT

 public:
  // `localDb` may be null: nothing is mirrored then.
  WarehouseService(BackendClient* client, RemoteCall::StoreId storeId, LocalDbService* localDb,
                   QObject* parent = nullptr);

  // Live warehouses: the default first, then by name from Z to A.
  QCoro::Task<QList<WarehouseModel>> getWarehouses();
  QCoro::Task<QList<WarehouseStockModel>> getWarehouseStocks(QString warehouseId);
  QCoro::Task<QList<ProductModel>> getProducts();
  QCoro::Task<std::optional<PersonModel>> getPerson(QString personId);
  // The live default warehouse, else any live warehouse; none when there is none or on failure.
  QCoro::Task<std::optional<WarehouseModel>> getDefaultWarehouse();
  // The same, but a failed read throws: none means the store has no live warehouse.
  QCoro::Task<std::optional<WarehouseModel>> findDefaultWarehouse();
  // The product's stock in the warehouse: its row, else the warehouse's share (the default warehouse holds the
  // product's total less the other warehouses' rows, never below 0; any other warehouse nothing). Writes nothing.
  QCoro::Task<double> getProductStockInWarehouse(QString productId, QString warehouseId);

  QCoro::Task<std::optional<QString>> upsertWarehouse(WarehouseModel warehouse);
  // The edit sheet's changes onto the warehouse as stored now; the rest of its row stays as stored. Refuses a
  // warehouse deleted meanwhile. A warehouse made the default one takes the flag from every other.
  QCoro::Task<std::optional<QString>> updateWarehouse(QString warehouseId, WarehouseChanges changes);
  QCoro::Task<std::optional<QString>> deleteWarehouse(QString warehouseId);
  // Moves the product's stock in the warehouse by `delta` through the stock-delta procedure, under a new operation
  // id, so changes from two devices add up; a manual adjustment, which needs the "inventory" right. Errors are
  // logged, never passed on.
  QCoro::Task<void> updateWarehouseStock(QString productId, QString warehouseId, double delta);

 private:
  // The stored row into the local record cache; a default one clears the flag of every other cached warehouse.
  QCoro::Task<> mirrorWarehouse(QJsonObject stored);

  QPointer<BackendClient> m_client;
  RemoteCall::StoreId m_storeId;
  QPointer<LocalDbService> m_localDb;
};
