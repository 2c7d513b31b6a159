/*
 * Wires a LocalRepository to a temporary store and a backend client, and lets tests fill and read
 * its cache and queue. setUpRepository makes the store and settles the client but leaves `repo`
 * null; resetRepository and restartRepository build it through buildRepository. A reset empties
 * the cache and clears the writer's identity, while a restart keeps the identity and the store's
 * file. The helpers wait out the store's tasks with awaitTask, so they return finished results.
 */
#include "repository_fixture.h"

#include <QNetworkReply>

#include "memory_credential_store.h"

void RepositoryFixture::setUpRepository(BackendClient* backendClient) {
  m_store = std::make_unique<TemporaryStore>();
  db = m_store->service.get();
  if (!backendClient) {
    m_unconfiguredBackend =
        std::make_unique<BackendClient>(SupabaseConfig::load({}), std::make_shared<MemoryCredentialStore>());
    backendClient = m_unconfiguredBackend.get();
  }
  backend = backendClient;
  // Counts warehouse reads as their replies finish, failed ones included. The verb check leaves
  // out the writes that setBackendWarehouses sends to the same path.
  QObject::connect(backend->transport()->network(), &QNetworkAccessManager::finished, backend,
                   [this](QNetworkReply* reply) {
                     if (reply->url().path() == QLatin1String("/rest/v1/warehouses") &&
                         reply->request().attribute(QNetworkRequest::CustomVerbAttribute) == QByteArray("GET"))
                       ++warehouseRequests;
                   });
}

void RepositoryFixture::resetRepository() {
  // Reads that screens started run on after their test: the worker answers in order, so once it has answered a job
  // of ours a few times over, nothing still waits on the repository about to go.
  for (int round = 0; round < 10 && db; ++round) {
    QCoreApplication::processEvents();
    awaitTask(db->database().run([](SqliteConnection&) { return 0; }));
  }
  repo.reset();
  awaitTask(db->clearAllData());
  if (backend->config().isValid()) setBackendWarehouses({});
  // Zeroed once the backend is prepared, so each test counts from 0.
  warehouseRequests = 0;
  creator = {std::nullopt, QStringLiteral("المدير")};
  userPrefix.reset();
  devicePrefix.reset();
  buildRepository();
}

void RepositoryFixture::restartRepository() {
  // The repository holds on to the old store service, so it goes before reopen() replaces that
  // service; `db` is then fetched anew, as the old pointer no longer serves.
  repo.reset();
  m_store->reopen();
  db = m_store->service.get();
  buildRepository();
}

void RepositoryFixture::buildRepository() {
  // No store is signed in: the backend confines its rows to the signed-in client's store.
  warehouses = std::make_unique<WarehouseService>(
      backend, [] { return QString(); }, db);
  WriterIdentity identity{
      .creator = [this] { return creator; },
      .userPrefix = [this] { return userPrefix; },
      .devicePrefix = [this] { return devicePrefix; },
  };
  // The repository's fetch lambda keeps this raw pointer, so `warehouses` must outlive `repo`:
  // both callers drop `repo` before coming here to replace the service.
  WarehouseService* fetcher = warehouses.get();
  repo = std::make_unique<LocalRepository>(*db, std::move(identity), [fetcher] { return fetcher->getWarehouses(); });
}

void RepositoryFixture::setBackendWarehouses(const QList<QJsonObject>& rows) {
  // The store's rows are archived, never deleted; a row given again comes back to life.
  const QJsonObject archived{{QStringLiteral("is_deleted"), true}};
  // The pattern `*` matches every id. With A and B on the backend and only B given, both are
  // archived here, then the upsert below revives B and A stays archived; an empty list ends after
  // this step.
  awaitTask(backend->from(QStringLiteral("warehouses"))
                .update(archived)
                .filter(RestFilter::like(QStringLiteral("id"), QStringLiteral("*")))
                .execute());
  QJsonArray array;
  for (QJsonObject row : rows) {
    row.insert(QStringLiteral("is_deleted"), false);
    array.append(row);
  }
  if (!array.isEmpty()) awaitTask(backend->from(QStringLiteral("warehouses")).upsert(array).execute());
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

// The arg() call with four strings fills all places in one pass, so a `%1` inside a payload stays
// as it is.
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
