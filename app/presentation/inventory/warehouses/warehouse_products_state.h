#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>

#include "app_export.h"
#include "data/models/stock/warehouse_model.h"
#include "presentation/frame/row_list_model.h"
#include "presentation/inventory/warehouses/warehouse_products.h"

class CurrencyService;
class InventoryController;

// The products sheet of one warehouse: what it holds of each product by the local store (so it works offline), the
// search over them, and the header's figures, which always count every entry whatever the search.
class APP_EXPORT WarehouseProductsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the warehouse list")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString summary READ summary NOTIFY entriesChanged)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY entriesChanged)
  Q_PROPERTY(QAbstractItemModel* products READ products CONSTANT)

 public:
  WarehouseProductsState(InventoryController& inventory, WarehouseModel warehouse, bool isDefault,
                         CurrencyService* currency, QObject* parent = nullptr);

  QString title() const { return QStringLiteral("منتجات ") + m_warehouse.name; }
  QString summary() const;
  QString query() const { return m_query; }
  void setQuery(const QString& query);
  QAbstractItemModel* products() { return &m_rows; }
  const QList<WarehouseProductEntry>& entries() const { return m_entries; }

 signals:
  void entriesChanged();

 private:
  void load();
  void show();

  QPointer<InventoryController> m_inventory;
  WarehouseModel m_warehouse;
  bool m_isDefault;
  QPointer<CurrencyService> m_currency;
  QString m_query;
  QList<WarehouseProductEntry> m_entries;
  RowListModel m_rows;
};
