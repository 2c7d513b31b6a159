#include "services/backend/database_service.h"

#include <QJsonObject>

#include "core/errors.h"
#include "core/logging.h"

DatabaseService::DatabaseService(QObject* parent) : QObject(parent) {}

QCoro::Task<QList<WarehouseModel>> DatabaseService::getWarehouses() {
  try {
    QList<WarehouseModel> warehouses;
    const QJsonArray rows = co_await selectWarehouseRows();
    for (const QJsonValue& row : rows) warehouses.append(WarehouseModel::fromMap(row.toObject()));
    co_return warehouses;
  } catch (const std::exception& error) {
    qCWarning(lcBackend).noquote() << "[DatabaseService]"
                                   << "Reading the warehouses failed:" << error.what();
  }
  co_return {};
}

QCoro::Task<QJsonArray> DatabaseService::selectWarehouseRows() {
  throw BackendError(QStringLiteral("No backend client is connected"));
  co_return {};
}
