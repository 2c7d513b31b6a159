#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>

#include "app_export.h"
#include "data/database/app_database.h"
#include "services/localdb/cache_store.h"
#include "services/localdb/local_store.h"
#include "services/localdb/store_changes.h"

// The one owner of the local record cache (data_cache, one JSON document per business record) and of the queue of
// operations waiting to be sent (sync_queue).
//
// The first list read of a table loads the whole table into memory once; later reads of it are served from memory,
// and every write of this service updates a loaded copy in the same worker job as its statement. Because jobs run
// one at a time in the order sent, concurrent first reads share one load, and a copy is always whole: a write sent
// before a load is in the rows it reads, a write sent after it finds the copy installed.
//
// Pulls go through replaceDataCacheSafely and mergeDataCacheRecords, which never overwrite or remove a record that
// has an unsynced operation (failed ones included).
//
// pendingCount and failedCount follow the queue: unsynced operations the push will send, and the failed ones with
// those blocked behind them (SyncQueueStore::watchedCounts).
// Both are re-read and notified kQueueCountsDelay after a job changed sync_queue, whether or not the value changed,
// so a listener also learns of the change (the sync engine restarts its delayed push on each notification). Changes
// within that delay share one notification, which always comes after the last of them.
class APP_EXPORT LocalDbService : public QObject {
  Q_OBJECT
  Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingCountChanged)
  Q_PROPERTY(int failedCount READ failedCount NOTIFY failedCountChanged)

 public:
  static constexpr std::chrono::milliseconds kQueueCountsDelay{50};

  explicit LocalDbService(QString databasePath = AppDatabase::defaultFilePath(), QObject* parent = nullptr);
  ~LocalDbService() override;

  // Creates the database worker over the file, which opens at the first statement. A second call is an error.
  LocalDbService* init();
  // Lets the statements already sent finish and closes the database; later calls fail with DatabaseError.
  void onClose();

  QCoro::Task<QList<QJsonObject>> getCachedRecords(QString table);
  QCoro::Task<QList<QJsonObject>> getAllCachedRecords(QString table);
  QCoro::Task<std::optional<QJsonObject>> getCachedRecordById(QString table, QString recordId,
                                                              bool includeDeleted = false);
  QCoro::Task<bool> hasCachedData(QString table);
  // The notes of the live vault rows that may name a sale's payment method (CacheStore::getPaymentRowNotes).
  QCoro::Task<QStringList> getPaymentRowNotes();
  // The live records of one group of the table (CacheStore::getGroupRecords).
  QCoro::Task<QList<QJsonObject>> getGroupRecords(QString table, QString group);
  // The records of the table (or of one group) as their reader builds them, each built once while it stays unchanged
  // (CacheStore::getTypedRecords): a list read copies typed records instead of reading every map again.
  template <typename Record>
  QCoro::Task<QList<Record>> getTypedRecords(QString table, bool includeDeleted,
                                             std::optional<QString> group = std::nullopt,
                                             bool (*before)(const Record&, const Record&) = nullptr) {
    return database().run([memory = m_memory, table, includeDeleted, group, before](SqliteConnection& connection) {
      LocalStore store(connection, *memory);
      return store.cache.getTypedRecords<Record>(table, includeDeleted, group, before);
    });
  }
  // How many times the loaded table was listed whole (diagnostics and tests: a look-up must not copy the table).
  QCoro::Task<qint64> wholeTableCopies(QString table);
  // The product of this name, blanks and case aside, from the products' index (CacheStore::productByName).
  QCoro::Task<std::optional<ProductModel>> getProductByName(QString name);
  // The next serial of a new sale or quotation under this prefix (CacheStore::nextSaleSerial).
  QCoro::Task<int> getNextSaleSerial(bool isQuotation, std::optional<QString> prefix);
  QCoro::Task<void> updateCacheRecord(QString table, QString recordId, QJsonObject record);
  QCoro::Task<void> cacheRecords(QString table, QList<QJsonObject> records);
  QCoro::Task<void> softDeleteCacheRecord(QString table, QString recordId);
  QCoro::Task<void> clearTableCache(QString table);
  // Empties these tables' cache and drops their queued operations, as one transaction: what a store reset erased
  // must not come back with this device's next push.
  QCoro::Task<void> clearTablesAndOperations(QStringList tables);
  // Empties the record cache, the queue and the balance and snapshot marks.
  QCoro::Task<void> clearAllData();
  // Removes the operations of these tables queued before `instant` and empties their cache, except the records whose
  // operations stay queued (queued at or after `instant`); the number of unsent operations removed.
  QCoro::Task<qint64> clearTablesQueuedBefore(QStringList tables, QDateTime instant);
  QCoro::Task<void> replaceDataCacheSafely(QList<TableRecords> tables);
  QCoro::Task<void> mergeDataCacheRecords(QString table, QList<QJsonObject> records);

  // Runs `action` on the database worker as one transaction and gives its result: everything it does through the
  // LocalStore belongs to it, and its writes update the memory copies at once. When the action throws or the commit
  // fails, the file is rolled back, every memory copy is dropped (the next read loads the rolled-back state), and the
  // error passes on.
  template <typename Action, typename Result = std::invoke_result_t<Action&, LocalStore&>>
  QCoro::Task<Result> runInTransaction(Action action) {
    return database().run([memory = m_memory, action = std::move(action)](SqliteConnection& connection) mutable {
      LocalStore store(connection, *memory);
      try {
        return connection.transaction([&] { return action(store); });
      } catch (...) {
        store.cache.dropAllCopies();
        throw;
      }
    });
  }

  QCoro::Task<void> enqueueOperation(QString targetTable, QString operation, QString recordId, QJsonObject payload);
  QCoro::Task<QList<SyncQueueData>> getPendingOperations();
  QCoro::Task<QList<SyncQueueData>> getFailedOperations();
  QCoro::Task<qint64> getPendingCount();
  QCoro::Task<void> incrementRetryCount(qint64 id, QString reason = {});
  QCoro::Task<void> markOperationSynced(qint64 id);
  // Several in one job (the rows of one bulk request).
  QCoro::Task<void> markOperationsSynced(QList<qint64> ids);
  QCoro::Task<void> resetOperationRetry(qint64 id);
  QCoro::Task<void> resetAllFailedOperations();
  QCoro::Task<void> deleteOperation(qint64 id);
  // Kept, counted and listed as failed (SyncQueueStore::markOperationFailed).
  QCoro::Task<void> markOperationFailed(qint64 id, QString reason = {});
  // A record takes another id, as one transaction: its cached document and its unsynced operations move to it.
  QCoro::Task<void> renameRecord(QString table, QString fromId, QString toId);
  QCoro::Task<void> cleanSyncedOperations();

  int pendingCount() const { return m_pendingCount; }
  int failedCount() const { return m_failedCount; }
  // Reads both counts now and notifies them; a listener calls it once when it starts following them.
  QCoro::Task<void> refreshQueueCounts();

  // The worker that owns the file (diagnostics and tests).
  AppDatabase& database() const;
  // The record tables each job wrote, told after the job (StoreChanges).
  StoreChanges& changes() { return m_changes; }

 signals:
  void pendingCountChanged(int count);
  void failedCountChanged(int count);

 private:
  template <typename F>
  auto inStore(F work);
  void onTablesChanged(const QStringList& tables);
  QCoro::Task<void> followQueueChange();
  void publishQueueCounts(const SyncQueueStore::Counts& counts);

  QString m_databasePath;
  std::unique_ptr<AppDatabase> m_database;
  // Shared with the jobs, which alone touch it (on the worker thread).
  std::shared_ptr<MemoryCopies> m_memory = std::make_shared<MemoryCopies>();
  QTimer m_queueCountsTimer;
  StoreChanges m_changes;
  int m_pendingCount = 0;
  int m_failedCount = 0;
};
