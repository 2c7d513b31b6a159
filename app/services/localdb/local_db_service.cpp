/*
 * Turns each call on the record cache and the sync queue into a job for the database worker: the
 * arguments are copied into a lambda, which runs against a LocalStore built on the worker's
 * connection, and the outcome comes back through the returned task. Simple calls go through
 * inStore, while several that combine writes use runInTransaction. In the other direction, the
 * worker's notice of changed tables starts a timer whose timeout re-reads the queue counts and
 * publishes them. init has to come first, since database() throws until the worker exists.
 */
#include "services/localdb/local_db_service.h"

#include <QPointer>

#include "core/errors.h"
#include "core/logging.h"

namespace {
// Has to equal the name the worker reports for the queue table; with another spelling
// onTablesChanged would never start the re-read and the published counts would go stale.
const QString kSyncQueue = QStringLiteral("sync_queue");
}

LocalDbService::LocalDbService(QString databasePath, QObject* parent)
    : QObject(parent), m_databasePath(std::move(databasePath)) {
  // One timeout per start: a repeating timer would go on reading the counts every 50 ms with no
  // change behind it.
  m_queueCountsTimer.setSingleShot(true);
  m_queueCountsTimer.setInterval(kQueueCountsDelay);
  // The signal discards the task that followQueueChange returns, so that method has to deal with
  // its own errors.
  connect(&m_queueCountsTimer, &QTimer::timeout, this, &LocalDbService::followQueueChange);
}

// The worker is closed before the members its jobs and notifications reach are destroyed.
LocalDbService::~LocalDbService() {
  onClose();
}

// The check is on the pointer, which onClose leaves set, so a closed service cannot be initialised
// again either.
LocalDbService* LocalDbService::init() {
  if (m_database) throw DatabaseError(QStringLiteral("LocalDbService is already initialised"));
  m_database = std::make_unique<AppDatabase>(m_databasePath);
  // Both connections are made before init returns, ahead of any job this service sends, so no
  // notification of a write is missed.
  connect(m_database.get(), &DatabaseWorker::tablesChanged, this, &LocalDbService::onTablesChanged);
  connect(m_database.get(), &DatabaseWorker::recordTablesChanged, &m_changes, &StoreChanges::announce);
  qCDebug(lcDb).noquote() << "[LocalDbService]"
                          << "Local database initialised.";
  return this;
}

void LocalDbService::onClose() {
  // Does nothing before init. After an explicit call the destructor comes through here again, so
  // the worker's close() has to accept being repeated.
  if (m_database) m_database->close();
}

// The methods that simply return a job are not coroutines, so before init this error is thrown
// straight from the call, not when the task is awaited. refreshQueueCounts is a coroutine and
// delivers it through its task.
AppDatabase& LocalDbService::database() const {
  if (!m_database) throw DatabaseError(QStringLiteral("LocalDbService is not initialised"));
  return *m_database;
}

// Runs work(LocalStore&) as one job on the database worker.
template <typename F>
auto LocalDbService::inStore(F work) {
  // The job holds its own share of the memory copies and no pointer to the service, so it does not
  // depend on the service's lifetime. It is mutable so that work may be a callable that changes
  // its own state.
  return database().run([memory = m_memory, work = std::move(work)](SqliteConnection& connection) mutable {
    // The store lives for one job only; tables loaded into memory outlast it because they belong
    // to the shared MemoryCopies.
    LocalStore store(connection, *memory);
    return work(store);
  });
}

QCoro::Task<QList<QJsonObject>> LocalDbService::getCachedRecords(QString table) {
  // Arguments are captured by value, here and in the methods below, because the lambda runs later
  // on the worker, when the caller's variables may be gone.
  return inStore([table](LocalStore& store) { return store.cache.getCachedRecords(table); });
}

QCoro::Task<QList<QJsonObject>> LocalDbService::getAllCachedRecords(QString table) {
  return inStore([table](LocalStore& store) { return store.cache.getAllCachedRecords(table); });
}

QCoro::Task<int> LocalDbService::getNextSaleSerial(bool isQuotation, std::optional<QString> prefix) {
  return inStore([isQuotation, prefix](LocalStore& store) { return store.cache.nextSaleSerial(isQuotation, prefix); });
}

QCoro::Task<std::optional<QJsonObject>> LocalDbService::getCachedRecordById(QString table, QString recordId,
                                                                            bool includeDeleted) {
  return inStore([table, recordId, includeDeleted](LocalStore& store) {
    return store.cache.getCachedRecordById(table, recordId, includeDeleted);
  });
}

QCoro::Task<bool> LocalDbService::hasCachedData(QString table) {
  return inStore([table](LocalStore& store) { return store.cache.hasCachedData(table); });
}

QCoro::Task<QList<QJsonObject>> LocalDbService::getGroupRecords(QString table, QString group) {
  return inStore([table, group](LocalStore& store) { return store.cache.getGroupRecords(table, group); });
}

QCoro::Task<QStringList> LocalDbService::getPaymentRowNotes() {
  return inStore([](LocalStore& store) { return store.cache.getPaymentRowNotes(); });
}

QCoro::Task<std::optional<ProductModel>> LocalDbService::getProductByName(QString name) {
  return inStore([name](LocalStore& store) { return store.cache.productByName(name); });
}

QCoro::Task<qint64> LocalDbService::wholeTableCopies(QString table) {
  return inStore([table](LocalStore& store) { return store.cache.wholeTableCopies(table); });
}

QCoro::Task<void> LocalDbService::updateCacheRecord(QString table, QString recordId, QJsonObject record) {
  return inStore(
      [table, recordId, record](LocalStore& store) { store.cache.updateCacheRecord(table, recordId, record); });
}

QCoro::Task<void> LocalDbService::cacheRecords(QString table, QList<QJsonObject> records) {
  return inStore([table, records](LocalStore& store) { store.cache.cacheRecords(table, records); });
}

QCoro::Task<void> LocalDbService::softDeleteCacheRecord(QString table, QString recordId) {
  return inStore([table, recordId](LocalStore& store) { store.cache.softDeleteCacheRecord(table, recordId); });
}

QCoro::Task<void> LocalDbService::clearTableCache(QString table) {
  return inStore([table](LocalStore& store) { store.cache.clearTableCache(table); });
}

QCoro::Task<void> LocalDbService::clearTablesAndOperations(QStringList tables) {
  // As two separate jobs, a failure between them could leave operations queued for records already
  // cleared from the cache.
  return runInTransaction([tables](LocalStore& store) {
    for (const QString& table : tables) store.cache.clearTableCache(table);
    store.queue.removeOperationsOf(tables);
  });
}

namespace {
// The marks go together with the records: one left behind would still ask for work on a person or
// record that the cache no longer holds.
void clearStore(LocalStore& store) {
  store.cache.clearAllRecords();
  store.queue.clear();
  store.balanceMarks.clearAll();
  store.snapshotMarks.clearAll();
  qCDebug(lcDb).noquote() << "[LocalDbService]"
                          << "Emptied the record cache, the sync queue and the balance and snapshot marks.";
}
}  // namespace

QCoro::Task<void> LocalDbService::clearAllData() {
  return inStore(&clearStore);
}

QCoro::Task<qint64> LocalDbService::clearTablesQueuedBefore(QStringList tables, QDateTime instant) {
  return runInTransaction([tables, instant](LocalStore& store) {
    // The order matters: old operations go first, so the ids read next belong only to operations
    // that stay. With an instant of 10:02, record A queued at 10:00 and record B at 10:05, A's
    // operation is removed, pending holds B, and the cache loses A but keeps B. Reading the ids
    // first would have kept A as well.
    const qint64 unsent = store.queue.removeQueuedBefore(tables, instant);
    const QSet<QString> pending = store.queue.pendingRecordIds();
    // The ids come from the whole queue, not per table, so the same set is spared in every table
    // of the list.
    for (const QString& table : tables) store.cache.clearTableExcept(table, pending);
    qCDebug(lcDb).noquote() << "[LocalDbService]"
                            << "Emptied" << tables.join(QStringLiteral(", ")) << "and their operations queued before"
                            << instant.toString(Qt::ISODate);
    return unsent;
  });
}

QCoro::Task<void> LocalDbService::replaceDataCacheSafely(QList<TableRecords> tables) {
  return inStore([tables](LocalStore& store) { store.cache.replaceDataCacheSafely(tables); });
}

QCoro::Task<void> LocalDbService::mergeDataCacheRecords(QString table, QList<QJsonObject> records) {
  return inStore([table, records](LocalStore& store) { store.cache.mergeDataCacheRecords(table, records); });
}

QCoro::Task<void> LocalDbService::enqueueOperation(QString targetTable, QString operation, QString recordId,
                                                   QJsonObject payload) {
  return inStore([targetTable, operation, recordId, payload](LocalStore& store) {
    store.queue.enqueueOperation(targetTable, operation, recordId, payload);
    qCDebug(lcDb).noquote() << "[LocalDbService]"
                            << QStringLiteral("Queued \"%1\" on \"%2\".").arg(operation, targetTable);
  });
}

QCoro::Task<QList<SyncQueueData>> LocalDbService::getPendingOperations() {
  return inStore([](LocalStore& store) { return store.queue.getPendingOperations(); });
}

QCoro::Task<QList<SyncQueueData>> LocalDbService::getFailedOperations() {
  return inStore([](LocalStore& store) { return store.queue.getFailedOperations(); });
}

QCoro::Task<qint64> LocalDbService::getPendingCount() {
  return inStore([](LocalStore& store) { return store.queue.getPendingCount(); });
}

QCoro::Task<void> LocalDbService::incrementRetryCount(qint64 id, QString reason) {
  return inStore([id, reason](LocalStore& store) { store.queue.incrementRetryCount(id, reason); });
}

QCoro::Task<void> LocalDbService::markOperationSynced(qint64 id) {
  return inStore([id](LocalStore& store) { store.queue.markOperationSynced(id); });
}

QCoro::Task<void> LocalDbService::markOperationsSynced(QList<qint64> ids) {
  // One commit for all: each row on its own would wait for the disk once per row.
  return runInTransaction([ids](LocalStore& store) {
    // An error on one id undoes the whole list: with 4, 5 and 6, a failure at 6 leaves 4 and 5
    // unsynced too.
    for (const qint64 id : ids) store.queue.markOperationSynced(id);
  });
}

QCoro::Task<void> LocalDbService::resetOperationRetry(qint64 id) {
  return inStore([id](LocalStore& store) { store.queue.resetOperationRetry(id); });
}

QCoro::Task<void> LocalDbService::resetAllFailedOperations() {
  return inStore([](LocalStore& store) { store.queue.resetAllFailedOperations(); });
}

QCoro::Task<void> LocalDbService::deleteOperation(qint64 id) {
  return inStore([id](LocalStore& store) { store.queue.deleteOperation(id); });
}

QCoro::Task<void> LocalDbService::markOperationFailed(qint64 id, QString reason) {
  return inStore([id, reason](LocalStore& store) { store.queue.markOperationFailed(id, reason); });
}

QCoro::Task<void> LocalDbService::renameRecord(QString table, QString fromId, QString toId) {
  return runInTransaction([table, fromId, toId](LocalStore& store) {
    // Both halves have to move: with only the document renamed, the queued operations would still
    // point at the old id.
    store.cache.renameRecord(table, fromId, toId);
    store.queue.renameRecord(table, fromId, toId);
  });
}

QCoro::Task<void> LocalDbService::cleanSyncedOperations() {
  return inStore([](LocalStore& store) {
    store.queue.cleanSyncedOperations();
    qCDebug(lcDb).noquote() << "[LocalDbService]"
                            << "Removed the synced operations from the queue.";
  });
}

QCoro::Task<void> LocalDbService::refreshQueueCounts() {
  // The service may be destroyed while the read is under way. The pointer is null in that case,
  // and the counts are dropped instead of being written to a dead object.
  QPointer<LocalDbService> self(this);
  // GCC 12: job named first.
  auto reading = inStore([](LocalStore& store) { return store.queue.watchedCounts(); });
  const SyncQueueStore::Counts counts = co_await reading;
  if (self) publishQueueCounts(counts);
}

void LocalDbService::publishQueueCounts(const SyncQueueStore::Counts& counts) {
  // Both members are set before either signal, so a listener to pendingCountChanged that also asks
  // for failedCount() gets the value of the same reading.
  m_pendingCount = int(counts.pending);
  m_failedCount = int(counts.failed);
  emit pendingCountChanged(m_pendingCount);
  emit failedCountChanged(m_failedCount);
}

// Delivered on this object's thread after every job that wrote to sync_queue. The re-read is sent when the timer
// fires, so it runs after that job and sees its result; changes that come while the timer runs share that re-read,
// which keeps a burst of queue writes from paying for a count after each one.
void LocalDbService::onTablesChanged(const QStringList& tables) {
  // A running timer is left alone, not restarted, so steady writing cannot keep pushing the
  // re-read back. Changes at 0, 20 and 40 ms share the one at about 50 ms; a change at 60 ms
  // starts a new wait.
  if (tables.contains(kSyncQueue) && !m_queueCountsTimer.isActive()) m_queueCountsTimer.start();
}

QCoro::Task<void> LocalDbService::followQueueChange() {
  try {
    co_await refreshQueueCounts();
  } catch (const AppError& error) {
    // The failure ends here because no caller awaits this task. The last published counts stay in
    // place until a later read succeeds.
    qCWarning(lcDb).noquote() << "[LocalDbService]"
                              << "Reading the queue counts failed:" << error.message();
  }
}
