#include "repository_fixture.h"

QCoro::Task<QList<WarehouseModel>> FakeBackendDatabaseService::getWarehouses() {
  ++warehouseRequests;
  QList<WarehouseModel> warehouses;
  for (const QJsonValue& row : warehouseRows) warehouses.append(WarehouseModel::fromMap(row.toObject()));
  co_return warehouses;
}

void RepositoryFixture::setUpRepository() {
  m_store = std::make_unique<TemporaryStore>();
  db = m_store->service.get();
  auth = std::make_unique<AuthService>();
  device = std::make_unique<DeviceService>();
  backend = std::make_unique<FakeBackendDatabaseService>();
}

void RepositoryFixture::resetRepository() {
  repo.reset();
  awaitTask(db->clearAllData());
  backend->warehouseRows = {};
  backend->warehouseRequests = 0;
  auth->setCurrentUser(std::nullopt);
  auth->setProfile({});
  device->devicePrefix.reset();
  repo = std::make_unique<LocalRepository>(*db, *auth, *device, *backend);
}

void RepositoryFixture::seed(const QString& table, const QList<QJsonObject>& documents) {
  awaitTask(db->cacheRecords(table, documents));
}

QList<QueuedOperation> RepositoryFixture::queued() {
  QList<QueuedOperation> operations;
  for (const SyncQueueData& row : awaitTask(db->getPendingOperations()))
    operations.append(
        {row.targetTable, row.operation, row.recordId, QJsonDocument::fromJson(row.payload.toUtf8()).object()});
  return operations;
}

std::optional<QJsonObject> RepositoryFixture::cached(const QString& table, const QString& id) {
  return awaitTask(db->getCachedRecordById(table, id, true));
}

QList<QJsonObject> RepositoryFixture::cachedTable(const QString& table) {
  return awaitTask(db->getAllCachedRecords(table));
}

QString QueuedOperation::text() const {
  return QStringLiteral("%1 %2 %3 %4")
      .arg(table, operation, recordId, QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
}

QueuedOperation queuedOp(const QString& table, const QString& operation, const QString& recordId,
                         const QJsonObject& payload) {
  return {table, operation, recordId, payload};
}

QStringList texts(const QList<QueuedOperation>& operations) {
  QStringList lines;
  for (const QueuedOperation& operation : operations) lines << operation.text();
  return lines;
}

QList<QueuedOperation> ofTable(const QList<QueuedOperation>& operations, const QString& table) {
  QList<QueuedOperation> result;
  for (const QueuedOperation& operation : operations)
    if (operation.table == table) result << operation;
  return result;
}
