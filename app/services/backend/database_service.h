#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QObject>

#include "app_export.h"
#include "data/models/stock/warehouse_model.h"

// The operations that talk to backend tables directly instead of going through the record cache and the queue.
class APP_EXPORT DatabaseService : public QObject {
  Q_OBJECT

 public:
  explicit DatabaseService(QObject* parent = nullptr);

  // The backend's live warehouses, the default one first, then by name from Z to A. Never fails: an error is
  // logged and gives an empty list.
  QCoro::Task<QList<WarehouseModel>> getWarehouses();

 protected:
  // The backend's rows for the warehouses request above. Until the backend client is connected there is no backend
  // to ask, and the request fails.
  virtual QCoro::Task<QJsonArray> selectWarehouseRows();
};
