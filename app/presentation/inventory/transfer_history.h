#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include "app_export.h"

class WarehouseController;

// The stock transfer history as its cards read: the two warehouses ("مخزن غير معروف" for a name the backend did not
// give), the date, the lines and the notes, newest first as the controller holds them.
class APP_EXPORT TransferHistory : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // Maps with "from", "to", "date", "count", "notes" and "lines" (maps with "name" and "quantityText").
  Q_PROPERTY(QVariantList transfers READ transfers NOTIFY transfersChanged)

 public:
  // Takes the registered warehouse controller.
  explicit TransferHistory(QObject* parent = nullptr);
  explicit TransferHistory(WarehouseController* warehouses, QObject* parent = nullptr);

  QVariantList transfers() const;
  Q_INVOKABLE void print();

 signals:
  void transfersChanged();

 private:
  QPointer<WarehouseController> m_controller;
};
