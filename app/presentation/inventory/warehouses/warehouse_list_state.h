#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include "app_export.h"
#include "presentation/frame/row_list_model.h"

class AuthService;
class CurrencyService;
class InventoryController;
class Navigator;
class WarehouseController;

// The warehouse list screen's rules: the cards as they read, who may write, the grid's breakpoint, the add and edit
// sheet (its form is WarehouseForm), the delete confirmation, and the screens and sheets it opens. Everything lives
// in the warehouse controller.
class APP_EXPORT WarehouseListState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QAbstractItemModel* warehouses READ warehouses CONSTANT)
  Q_PROPERTY(QString countText READ countText NOTIFY warehousesChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
  Q_PROPERTY(bool canWrite READ canWrite NOTIFY canWriteChanged)

 public:
  static constexpr double kGridWidth = 900;

  // Takes the registered services.
  explicit WarehouseListState(QObject* parent = nullptr);
  WarehouseListState(WarehouseController* warehouses, InventoryController* inventory, AuthService* auth,
                     CurrencyService* currency, Navigator* navigator, QObject* parent = nullptr);

  QAbstractItemModel* warehouses() { return &m_rows; }
  QString countText() const;
  bool isLoading() const;
  bool canWrite() const;

  // The cards form a grid from 900 wide, a column below.
  Q_INVOKABLE static bool isGrid(double width) { return width >= kGridWidth; }

  Q_INVOKABLE void openAdd();
  Q_INVOKABLE void openEdit(int row);
  Q_INVOKABLE void confirmDelete(int row);
  Q_INVOKABLE void openProducts(int row);
  Q_INVOKABLE void openTransfer();
  Q_INVOKABLE void openHistory();

 signals:
  void warehousesChanged();
  void loadingChanged();
  void canWriteChanged();

 private:
  void show();
  void openSheet(const QVariantMap& warehouse);
  QCoro::Task<> deleteAfterConfirmation(QString warehouseId, QString name);

  QPointer<WarehouseController> m_controller;
  QPointer<InventoryController> m_inventory;
  QPointer<AuthService> m_auth;
  QPointer<CurrencyService> m_currency;
  QPointer<Navigator> m_navigator;
  RowListModel m_rows;
};
