#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "app_export.h"
#include "data/database/live_tables.h"

class SqliteConnection;

// The queue of operations waiting to be sent (sync_queue), as one job on the database worker sees it. An operation
// is pending while it is not synced, and failed once its retry count has reached kRetryLimit; a later operation of
// the same record (stock deltas stand alone) is blocked behind a failed one and counts and lists with it.
class APP_EXPORT SyncQueueStore {
 public:
  static constexpr int kRetryLimit = 3;

  // What the watchers follow: unsynced operations the push will send, and the failed and blocked ones.
  struct Counts {
    qint64 pending = 0;
    qint64 failed = 0;
  };

  explicit SyncQueueStore(SqliteConnection& connection) : m_db(connection) {}

  // Queued now, with retry count 0, not synced. Throws DataFormatError for a payload with no JSON form.
  void enqueueOperation(const QString& targetTable, const QString& operation, const QString& recordId,
                        const QJsonObject& payload);
  // Every unsynced operation, failed ones included, oldest first.
  QList<SyncQueueData> getPendingOperations();
  // Every failed operation and every one blocked behind a failed one of its record, oldest first.
  QList<SyncQueueData> getFailedOperations();
  // Every unsynced operation, failed ones included.
  qint64 getPendingCount();
  Counts watchedCounts();
  // The record ids of every unsynced operation, of any table and retry count: records a pull must not touch.
  QSet<QString> pendingRecordIds();
  // The payloads of the unsynced stock changes of `table`, failed ones included, oldest first.
  QList<QJsonObject> pendingStockChanges(const QString& table);

  // These change nothing, and report nothing, for an id that does not exist. `reason` is why the backend did not take
  // the operation, kept for the user with the row (an empty one keeps the reason it has).
  void incrementRetryCount(qint64 id, const QString& reason = {});
  void markOperationSynced(qint64 id);
  void resetOperationRetry(qint64 id);
  void deleteOperation(qint64 id);
  // Puts the retry count at the limit: the operation is kept, counted and listed as failed, and sent again only
  // after a reset.
  void markOperationFailed(qint64 id, const QString& reason = {});
  // Gives the unsynced operations of one record another record id, in their row and in their payload's "id".
  void renameRecord(const QString& table, const QString& fromId, const QString& toId);

  void resetAllFailedOperations();
  void cleanSyncedOperations();
  void clear();
  // Removes every operation of these tables queued before `instant`, synced or not; the number of unsynced ones.
  qint64 removeQueuedBefore(const QStringList& tables, const QDateTime& instant);
  // Removes every operation of these tables, synced or not.
  void removeOperationsOf(const QStringList& tables);

 private:
  QList<SyncQueueData> selectOperations(const QString& where, const QVariantList& params = {});

  SqliteConnection& m_db;
};
