#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "app_export.h"
#include "data/models/stock/stock_transfer_model.h"
#include "presentation/frame/row_list_model.h"

class InventoryController;
class Navigator;
class WarehouseController;

// The stock transfer form: a source and a target warehouse, lines of products each no more than the source holds
// (a product's lines merged into one), and the confirmation. A new source clears the lines, since they were checked
// against the old one, and an availability answer for a product or source no longer chosen is dropped.
class APP_EXPORT StockTransferForm : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The choices, rows with "id" and "name": every warehouse, those a transfer from the source may go to, and the
  // products.
  Q_PROPERTY(QAbstractItemModel* warehouses READ warehouses CONSTANT)
  Q_PROPERTY(QAbstractItemModel* targets READ targets CONSTANT)
  Q_PROPERTY(QAbstractItemModel* products READ products CONSTANT)
  Q_PROPERTY(QString sourceId READ sourceId NOTIFY changed)
  Q_PROPERTY(QString targetId READ targetId NOTIFY changed)
  Q_PROPERTY(QString productId READ productId NOTIFY changed)
  // "المتاح: " and the chosen product's stock in the source; empty without a product.
  Q_PROPERTY(QString availableText READ availableText NOTIFY changed)
  // Rows with "name" and "quantityText", in the order added.
  Q_PROPERTY(QAbstractItemModel* lines READ lineRows CONSTANT)
  Q_PROPERTY(QString heading READ heading NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  // Takes the registered controllers.
  explicit StockTransferForm(QObject* parent = nullptr);
  StockTransferForm(WarehouseController* warehouses, InventoryController* inventory, Navigator* navigator,
                    QObject* parent = nullptr);

  RowListModel* warehouses() { return &m_warehouseRows; }
  RowListModel* targets() { return &m_targetRows; }
  RowListModel* products() { return &m_productRows; }
  QString sourceId() const { return m_sourceId; }
  QString targetId() const { return m_targetId; }
  QString productId() const { return m_productId; }
  QString availableText() const;
  RowListModel* lineRows() { return &m_lineRows; }
  const QList<StockTransferItemModel>& lines() const { return m_lines; }
  QString heading() const;
  QString message() const { return m_message; }
  bool busy() const;
  double available() const { return m_available; }

  Q_INVOKABLE void chooseSource(const QString& id);
  Q_INVOKABLE void chooseTarget(const QString& id);
  Q_INVOKABLE void chooseProduct(const QString& id);
  // Adds the typed quantity of the chosen product; false with the reason in `message` when refused.
  Q_INVOKABLE bool addLine(const QString& typedQuantity);
  Q_INVOKABLE void removeLine(int index);
  Q_INVOKABLE void confirm(const QString& notes);

  // Completes once the chosen product's stock in the source is known (0 without both).
  QCoro::Task<> refreshAvailable();

 signals:
  void changed();

 private:
  void warehousesArrived();
  void refuse(const QString& message);
  void linesChanged();
  void showLists();

  QPointer<WarehouseController> m_controller;
  QPointer<InventoryController> m_inventory;
  QPointer<Navigator> m_navigator;
  QString m_sourceId;
  QString m_targetId;
  QString m_productId;
  double m_available = 0;
  // Which availability read is the current one; an older answer is dropped.
  quint64 m_request = 0;
  QList<StockTransferItemModel> m_lines;
  QString m_message;
  RowListModel m_warehouseRows{{"id", "name"}};
  RowListModel m_targetRows{{"id", "name"}};
  RowListModel m_productRows{{"id", "name"}};
  RowListModel m_lineRows{{"name", "quantityText"}};
};
