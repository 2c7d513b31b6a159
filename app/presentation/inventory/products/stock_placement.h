#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/stock/warehouse_model.h"
#include "data/models/stock/warehouse_stock_model.h"

// Where the products' stock lies among the store's warehouses, from the warehouses and their stock rows as cached:
// what each warehouse holds of a product, rows and the default warehouse's share alike (see
// WarehouseStockRule::shareWithoutRow), and the line of a product's card that says so.
class APP_EXPORT StockPlacement {
 public:
  using Stocks = QHash<QString, QHash<QString, double>>;

  const QList<WarehouseModel>& warehouses() const { return m_warehouses; }
  // Product id to (warehouse id to the row's stock), every cached row.
  const Stocks& stocks() const { return m_stocks; }
  void setWarehouses(QList<WarehouseModel> warehouses) { m_warehouses = std::move(warehouses); }
  void setRows(const QList<WarehouseStockModel>& rows);

  // What each warehouse holds of the product, in the warehouses' order.
  QList<std::pair<WarehouseModel, double>> stockByWarehouse(const ProductModel& product) const;
  // The warehouses that hold some of the product, with the quantity when there are several warehouses; when none
  // holds any, the first that has a row for it, else the main warehouse.
  QString display(const ProductModel& product) const;

 private:
  QList<WarehouseModel> m_warehouses;
  Stocks m_stocks;
};
