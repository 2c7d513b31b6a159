#pragma once

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/stock/stock_transfer_model.h"
#include "data/models/stock/warehouse_model.h"
#include "presentation/frame/screen_controller.h"

class LocalRepository;
class Navigator;
class StockDocuments;
class StockTransferService;
class WarehouseService;

// What the warehouse controller works with. The repository is required; without the backend's services the
// warehouses are the local store's and writes are refused, without documents nothing prints.
struct WarehouseServices {
  LocalRepository& repository;
  WarehouseService* warehouses = nullptr;
  StockTransferService* transfers = nullptr;
  // Whether the signed-in account holds a permission; owners and administrators always do.
  std::function<bool(const QString&)> may;
  StockDocuments* documents = nullptr;
  Navigator* navigator = nullptr;
};

// The store's warehouses, the one chosen for selling with what it holds of each product, and the stock transfers.
// Reads come from the local store (the backend only when it has no warehouses); warehouses and transfers are
// written on the backend, which mirrors them into the store. Every stock a warehouse holds without a row of its own
// is its share (WarehouseStockRule::shareWithoutRow). A screen controller, registered lazily and re-creatable.
class APP_EXPORT WarehouseController : public ScreenController {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY busyChanged)

 public:
  explicit WarehouseController(WarehouseServices services, QObject* parent = nullptr);
  // Composed from the registered services (startup/compose_inventory.cpp), as the screen controllers are registered, and starts its loads.
  explicit WarehouseController(QObject* parent);
  ~WarehouseController() override;

  bool isLoading() const { return isBusyWith(Work::Reading); }
  const QList<WarehouseModel>& warehouses() const { return m_warehouses; }
  const std::optional<WarehouseModel>& selectedWarehouse() const { return m_selectedWarehouse; }
  const QList<StockTransferModel>& transfers() const { return m_transfers; }
  const QHash<QString, double>& selectedWarehouseStocks() const { return m_selectedStocks; }

  // Never fail: errors are logged and the lists keep what they held.
  QCoro::Task<> loadWarehouses();
  QCoro::Task<> loadSelectedWarehouseStocks();
  QCoro::Task<> loadTransfersHistory();

  // What the selected warehouse holds of the product (its row, else its share); the product's total when none is
  // selected.
  double getProductStockForSelectedWarehouse(const ProductModel& product) const;
  // What `warehouseId` holds of the product by the store's rows, else its share.
  QCoro::Task<double> stockInWarehouse(QString productId, QString warehouseId);
  void selectWarehouse(WarehouseModel warehouse);

  // A new warehouse, written whole.
  QCoro::Task<bool> saveWarehouse(WarehouseModel warehouse);
  // Only the edit sheet's changes, onto the warehouse as stored now (WarehouseService::updateWarehouse).
  QCoro::Task<bool> editWarehouse(QString warehouseId, WarehouseChanges changes);
  // A warehouse that holds stock is not deleted: the user moves it out first.
  QCoro::Task<bool> deleteWarehouse(QString warehouseId);

  // The transfer form's confirmation. The form's transfer keeps one id from its first try until it succeeds, so a
  // try whose answer was lost and is sent again moves nothing twice; a try that sends anything else (a target, a
  // line, the notes) is another transfer under a new id. Lines are checked first: a product, a quantity above 0,
  // and no more than the source holds of each product, its lines summed.
  QCoro::Task<bool> executeStockTransfer(QString fromWarehouseId, QString toWarehouseId,
                                         QList<StockTransferItemModel> items, QString notes);
  // The form closed or its lines changed: the next confirmation is a new transfer.
  void startNewTransfer() { m_pendingTransferId.reset(); }
  const std::optional<QString>& pendingTransferId() const { return m_pendingTransferId; }

  QCoro::Task<bool> printTransfersHistory();

 signals:
  void warehousesChanged();
  void stocksChanged();
  void transfersChanged();

 private:
  void show(const QString& title, const QString& message, bool isError);
  bool mayWrite();
  std::optional<QString> defaultWarehouseId() const;
  // A write on the backend's warehouses (none: written), then the list read again and the outcome said.
  QCoro::Task<bool> storeWarehouse(std::function<QCoro::Task<std::optional<QString>>(WarehouseService&)> write);

  LocalRepository& m_repository;
  QPointer<WarehouseService> m_remoteWarehouses;
  QPointer<StockTransferService> m_remoteTransfers;
  std::function<bool(const QString&)> m_may;
  StockDocuments* m_documents;
  std::unique_ptr<StockDocuments> m_ownDocuments;
  QPointer<Navigator> m_navigator;

  QList<WarehouseModel> m_warehouses;
  // What the backend answered when the store had no warehouses, kept so that the next reload does not empty it.
  QList<WarehouseModel> m_backendWarehouses;
  bool m_backendWarehousesTried = false;
  std::optional<WarehouseModel> m_selectedWarehouse;
  QHash<QString, double> m_selectedStocks;
  // Per product, what the other warehouses' rows hold: the selected warehouse's share without a row.
  QHash<QString, double> m_otherRowsStock;
  QList<StockTransferModel> m_transfers;
  std::optional<QString> m_pendingTransferId;
  QJsonObject m_pendingTransferContents;  // what the pending id was sent with
};
