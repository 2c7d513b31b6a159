#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>

#include "app_export.h"
#include "presentation/frame/row_list_model.h"

class WarehouseController;

// The stock transfer history as its cards read: the two warehouses ("مخزن غير معروف" for a name the backend did not
// give), the date, the lines and the notes, newest first as the controller holds them.
class APP_EXPORT TransferHistory : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // Rows with "from", "to", "date", "count", "notes" and "lines" (a card's few lines, maps with "name" and
  // "quantityText").
  Q_PROPERTY(QAbstractItemModel* transfers READ transfers CONSTANT)

 public:
  // Takes the registered warehouse controller.
  explicit TransferHistory(QObject* parent = nullptr);
  explicit TransferHistory(WarehouseController* warehouses, QObject* parent = nullptr);

  QAbstractItemModel* transfers() { return &m_rows; }
  Q_INVOKABLE void print();

 signals:
  void transfersChanged();

 private:
  void showTransfers();

  QPointer<WarehouseController> m_controller;
  RowListModel m_rows{{"from", "to", "date", "count", "notes", "lines"}};
};
