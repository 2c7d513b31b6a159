#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QtTest>
#include <memory>
#include <optional>

#include "await_task.h"
#include "data/database/live_tables.h"
#include "services/backend/backend_client.h"
#include "services/localdb/local_db_service.h"
#include "services/remote/warehouse_service.h"
#include "services/repository/local_repository.h"
#include "temporary_store.h"

// One queued operation with its payload decoded.
struct QueuedOperation {
  QString table;
  QString operation;
  QString recordId;
  QJsonObject payload;

  // "table operation record-id {payload}" with the payload as compact JSON, keys sorted: readable in a failed compare.
  QString text() const;
};

QueuedOperation queuedOp(const QString& table, const QString& operation, const QString& recordId,
                         const QJsonObject& payload);
QStringList texts(const QList<QueuedOperation>& operations);
// Queued operations of one table, in queue order.
QList<QueuedOperation> ofTable(const QList<QueuedOperation>& operations, const QString& table);

// A real record cache on a SQLite file in a temporary folder, emptied before every test, with a fresh repository
// built on it and on services of its own (nothing is registered with the ServiceLocator). Call setUpRepository()
// from initTestCase() and resetRepository() from init().
//
// The writer is named by `creator`, `userPrefix` and `devicePrefix`, read at each write. The repository's warehouses
// come from a real WarehouseService: given a signed-in client of the local backend, it reads the backend's
// warehouses; without one it has no backend configured, and every backend read fails as it does on a machine
// without `.env`.
class RepositoryFixture {
 public:
  void setUpRepository(BackendClient* backend = nullptr);
  void resetRepository();
  // As after a restart of the program: a new store service over the same file, and a new repository on it.
  void restartRepository();

  // Replaces the store's warehouses on the backend.
  void setBackendWarehouses(const QList<QJsonObject>& rows);

  // Puts documents straight into the cache, as a pull would (nothing is queued).
  void seed(const QString& table, const QList<QJsonObject>& documents);
  QList<QueuedOperation> queued();
  QStringList queuedTexts() { return texts(queued()); }
  // The cached document, deleted or not.
  std::optional<QJsonObject> cached(const QString& table, const QString& id);
  QList<QJsonObject> cachedTable(const QString& table);
  // The store's file, for a connection of the test's own.
  QString storePath() const { return m_store->path(); }

 private:
  void buildRepository();

  std::unique_ptr<TemporaryStore> m_store;
  std::unique_ptr<BackendClient> m_unconfiguredBackend;

 public:
  LocalDbService* db = nullptr;
  // Who writes: nobody signed in and no prefix after every resetRepository().
  WriterIdentity::Creator creator;
  std::optional<QString> userPrefix;
  std::optional<QString> devicePrefix;
  BackendClient* backend = nullptr;
  std::unique_ptr<WarehouseService> warehouses;
  std::unique_ptr<LocalRepository> repo;
  // Warehouse reads sent to the backend since the last resetRepository().
  int warehouseRequests = 0;
};
