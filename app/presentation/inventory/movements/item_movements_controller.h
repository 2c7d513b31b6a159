#pragma once

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/item_movement_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/stock/warehouse_model.h"
#include "presentation/frame/screen_controller.h"

class LocalRepository;
class Navigator;
class StockDocuments;

// What a product's ledger works with. Only the repository is required: without documents nothing prints.
struct ItemMovementsServices {
  LocalRepository& repository;
  StockDocuments* documents = nullptr;
  Navigator* navigator = nullptr;
};

// The stock ledger of one product, made when its screen opens and ended with it: the product's movements newest
// first with their notes as a person reads them, a date range and a warehouse filter, the running balance after
// each movement, and the printed ledger. It reloads when "item_movements" are pulled or change remotely; a load or
// a print still running when the screen closes ends without touching the controller.
class APP_EXPORT ItemMovementsController : public ScreenController {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY busyChanged)
  Q_PROPERTY(QDate startDate READ startDateValue NOTIFY filterChanged)
  Q_PROPERTY(QDate endDate READ endDateValue NOTIFY filterChanged)

 public:
  ItemMovementsController(ProductModel product, ItemMovementsServices services, QObject* parent = nullptr);
  // Composed from the registered services (startup/compose_inventory.cpp); prints through the document service when one is registered.
  explicit ItemMovementsController(ProductModel product, QObject* parent = nullptr);
  ~ItemMovementsController() override;

  const ProductModel& product() const { return m_product; }
  const QList<ItemMovementModel>& movements() const { return m_movements; }
  const QList<ItemMovementModel>& filteredMovements() const { return m_filteredMovements; }
  const QList<WarehouseModel>& warehouses() const { return m_warehouses; }
  const std::optional<WarehouseModel>& selectedWarehouse() const { return m_selectedWarehouse; }
  bool isLoading() const { return isBusyWith(Work::Reading); }
  const std::optional<QDate>& startDate() const { return m_startDate; }
  const std::optional<QDate>& endDate() const { return m_endDate; }
  QDate startDateValue() const { return m_startDate.value_or(QDate()); }
  QDate endDateValue() const { return m_endDate.value_or(QDate()); }

  // Reloads the movements (and the warehouses while none are held). Never fails: an error is logged and the lists
  // keep what they held.
  QCoro::Task<> loadMovements();
  void filterMovements();
  // The stock the recorded movements account for after `movement`, within the selected warehouse, oldest first;
  // the date range does not change it.
  double calculateRunningBalance(const ItemMovementModel& movement) const;
  QString getWarehouseName(const std::optional<QString>& warehouseId) const;
  void setWarehouse(std::optional<WarehouseModel> warehouse);
  // Whole days of the local calendar, each bound on its own.
  void setDateRange(std::optional<QDate> start, std::optional<QDate> end);
  void clearFilter();
  // Hands the listed movements with their balances to the documents; gives whether they were handed on.
  QCoro::Task<bool> printReport();

 signals:
  void movementsChanged();
  void filterChanged();

 private:
  QCoro::Task<> readMovements();
  void show(const QString& title, const QString& message, bool isError);

  LocalRepository& m_repository;
  StockDocuments* m_documents;
  std::unique_ptr<StockDocuments> m_ownDocuments;
  QPointer<Navigator> m_navigator;
  ProductModel m_product;
  QList<ItemMovementModel> m_movements;
  QList<ItemMovementModel> m_filteredMovements;
  QList<WarehouseModel> m_warehouses;
  std::optional<WarehouseModel> m_selectedWarehouse;
  std::optional<QDate> m_startDate;
  std::optional<QDate> m_endDate;
};
