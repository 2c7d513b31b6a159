#include "repository_fixture.h"

#include "core/service_locator.h"
#include "services/auth/auth_service.h"

QCoro::Task<QList<WarehouseModel>> FakeBackendDatabaseService::getWarehouses() {
  ++warehouseRequests;
  QList<WarehouseModel> warehouses;
  for (const QJsonValue& row : warehouseRows) warehouses.append(WarehouseModel::fromMap(row.toObject()));
  co_return warehouses;
}

void RepositoryFixture::setUpRepository() {
  QVERIFY(m_dir.isValid());
  // Permanent services live as long as the application object, which deletes them at the end.
  db = ServiceLocator::put(
           new LocalDbService(m_dir.filePath(QStringLiteral("zelmora.db.sqlite")), QCoreApplication::instance()))
           ->init();
  backend = new FakeBackendDatabaseService;
  backend->setParent(QCoreApplication::instance());
  ServiceLocator::put<DatabaseService>(backend);
  ServiceLocator::put(new AuthService(QCoreApplication::instance()));
}

void RepositoryFixture::resetRepository() {
  awaitTask(db->clearAllData());
  backend->warehouseRows = {};
  backend->warehouseRequests = 0;
  ServiceLocator::find<AuthService>()->setCurrentUser(std::nullopt);
  ServiceLocator::find<AuthService>()->setProfile({});
  repo = std::make_unique<LocalRepository>();
  repo->onInit();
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
