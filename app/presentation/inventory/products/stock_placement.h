#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVarLengthArray>
#include <initializer_list>
#include <utility>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/stock/warehouse_model.h"
#include "data/models/stock/warehouse_stock_model.h"

// One product's stock rows: each warehouse's quantity, in the order the rows were read. A product has rows in a few
// warehouses at most, so they are held inline and searched in order; a catalogue's worth of them costs no allocation
// per product.
class APP_EXPORT ProductStockRows {
 public:
  ProductStockRows() = default;
  ProductStockRows(std::initializer_list<std::pair<QString, double>> rows);
  // The product's rows among every product's, none when it has no row.
  static const ProductStockRows& of(const QHash<QString, ProductStockRows>& stocks, const QString& productId);

  // The warehouse's row replaces the one it had.
  void set(const QString& warehouseId, double stock);
  // The warehouse's row, none without one.
  const double* find(const QString& warehouseId) const;
  // What the rows of the other warehouses hold.
  double othersThan(const QString& warehouseId) const;

 private:
  QVarLengthArray<std::pair<QString, double>, 2> m_rows;
};

// Where the products' stock lies among the store's warehouses, from the warehouses and their stock rows as cached:
// what each warehouse holds of a product, rows and the default warehouse's share alike (see
// WarehouseStockRule::shareWithoutRow), and the line of a product's card that says so.
class APP_EXPORT StockPlacement {
 public:
  using Stocks = QHash<QString, ProductStockRows>;

  const QList<WarehouseModel>& warehouses() const { return m_warehouses; }
  // Product id to its rows, every cached row.
  const Stocks& stocks() const { return m_stocks; }
  void setWarehouses(QList<WarehouseModel> warehouses) { m_warehouses = std::move(warehouses); }
  // The rows as the repository hands them out: the same list again (the table not written since) changes nothing.
  void setRows(const QList<WarehouseStockModel>& rows);

  // What each warehouse holds of the product, in the warehouses' order.
  QList<std::pair<WarehouseModel, double>> stockByWarehouse(const ProductModel& product) const;
  // The warehouses that hold some of the product, with the quantity when there are several warehouses; when none
  // holds any, the first that has a row for it, else the main warehouse.
  QString display(const ProductModel& product) const;

 private:
  QList<WarehouseModel> m_warehouses;
  QList<WarehouseStockModel> m_rows;  // m_stocks was worked out from these
  Stocks m_stocks;
  bool m_rowRepeats = false;  // a warehouse's row of a product comes twice in m_rows
};
