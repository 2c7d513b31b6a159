/*
 * Stores the outgoing operations as rows of sync_queue and records what becomes of them.
 * enqueueOperation() appends a row, the readers give the unsynced rows back in id order, and the
 * caller then reports each outcome by id. Failure has no flag of its own: a row has failed once
 * its retry_count reaches kRetryLimit, and later operations on the same record count as stuck
 * behind it. Synced rows stay in the table, outside the pending reads, until they are cleaned
 * away.
 */
#include "services/localdb/sync_queue_store.h"

#include "core/clock.h"
#include "data/database/sqlite_connection.h"
#include "services/localdb/record_json.h"
#include "services/localdb/sync_operations.h"

namespace {
// No reason given keeps the one the row has.
QVariant reasonOrNull(const QString& reason) {
  return reason.isEmpty() ? QVariant() : QVariant(reason);
}

// An unsynced row that the push will not send: failed itself, or held behind an earlier failed operation of its
// record (stock deltas stand alone), which it would otherwise wait behind in silence. ?1 is the retry limit.
const QString kStuck = QStringLiteral(
    "(sync_queue.retry_count >= ?1 OR (sync_queue.operation <> 'stock_delta' AND EXISTS (SELECT 1 FROM sync_queue "
    "AS earlier WHERE earlier.is_synced = 0 AND earlier.retry_count >= ?1 AND earlier.id < sync_queue.id AND "
    "earlier.operation <> 'stock_delta' AND earlier.target_table = sync_queue.target_table AND "
    "earlier.record_id = sync_queue.record_id)))");
}  // namespace

void SyncQueueStore::enqueueOperation(const QString& targetTable, const QString& operation, const QString& recordId,
                                      const QJsonObject& payload) {
  SyncQueueCompanion row;
  row.targetTable = targetTable;
  row.operation = operation;
  row.recordId = recordId;
  // Encoding throws for a number JSON cannot hold, and it comes before the insert, so such a
  // payload leaves no row behind.
  row.payload = encodeRecord(payload);
  row.createdAt = Clock::nowUtc();
  insertSyncQueue(m_db, row);
}

// `where` becomes part of the SQL text, so values belong in `params`. The order by id matters to
// callers: it is the order in which the operations were queued.
QList<SyncQueueData> SyncQueueStore::selectOperations(const QString& where, const QVariantList& params) {
  SqliteStatement statement = m_db.prepare(
      QStringLiteral("SELECT %1 FROM sync_queue WHERE %2 ORDER BY id;").arg(SyncQueueData::selectColumns(), where));
  statement.bindAll(params);
  QList<SyncQueueData> rows;
  while (statement.step()) rows.append(SyncQueueData::fromRow(statement));
  return rows;
}

QList<SyncQueueData> SyncQueueStore::getPendingOperations() {
  return selectOperations(QStringLiteral("is_synced = 0"));
}

// Includes the held rows: if row 4 of a record is at the limit and row 7 of the same record has
// never been tried, both are returned. Row 7 is left out if either of them is a stock delta.
QList<SyncQueueData> SyncQueueStore::getFailedOperations() {
  return selectOperations(QStringLiteral("is_synced = 0 AND ") + kStuck, {kRetryLimit});
}

qint64 SyncQueueStore::getPendingCount() {
  return m_db.scalar(QStringLiteral("SELECT COUNT(*) AS c FROM sync_queue WHERE is_synced = 0;")).toLongLong();
}

SyncQueueStore::Counts SyncQueueStore::watchedCounts() {
  SqliteStatement statement =
      m_db.prepare(QStringLiteral("SELECT COUNT(*) FILTER (WHERE NOT %1), COUNT(*) FILTER (WHERE %1) FROM sync_queue "
                                  "WHERE is_synced = 0;")
                       .arg(kStuck));
  // ?1 stands in both filters several times but is one parameter, so a single bind serves them
  // all.
  statement.bind(1, kRetryLimit);
  // An aggregate without GROUP BY gives one row even for an empty queue, so the counts can be read
  // without checking the step.
  statement.step();
  return {statement.int64(0), statement.int64(1)};
}

// The ids come without their tables. For a stock delta queued by StoreTransaction the id is the
// operation's own, not the product's.
QSet<QString> SyncQueueStore::pendingRecordIds() {
  SqliteStatement statement =
      m_db.prepare(QStringLiteral("SELECT DISTINCT record_id FROM sync_queue WHERE is_synced = 0;"));
  QSet<QString> ids;
  while (statement.step()) ids.insert(statement.text(0));
  return ids;
}

// Looks only at is_synced, so deltas that have reached the retry limit are included: their change
// is still unsent.
QList<QJsonObject> SyncQueueStore::pendingStockChanges(const QString& table) {
  SqliteStatement statement = m_db.prepare(QStringLiteral(
      "SELECT payload FROM sync_queue WHERE is_synced = 0 AND operation = ? AND target_table = ? ORDER BY id;"));
  statement.bindAll({SyncOperation::kStockDelta, table});
  QList<QJsonObject> payloads;
  QString error;
  while (statement.step()) {
    // An unreadable payload cannot be sent either; the push reports it.
    if (std::optional<QJsonObject> payload = decodeRecord(statement.text(0).toUtf8(), &error))
      payloads.append(*payload);
  }
  return payloads;
}

void SyncQueueStore::incrementRetryCount(qint64 id, const QString& reason) {
  m_db.execute(QStringLiteral("UPDATE sync_queue SET retry_count = retry_count + 1, "
                              "last_error = COALESCE(?, last_error) WHERE id = ?;"),
               {reasonOrNull(reason), id});
}

void SyncQueueStore::markOperationSynced(qint64 id) {
  SyncQueueCompanion values;
  values.isSynced = true;
  updateSyncQueue(m_db, values, QStringLiteral("id = ?"), {id});
}

// This also frees later operations held behind the row, because being stuck is worked out anew by
// each query and not stored.
void SyncQueueStore::resetOperationRetry(qint64 id) {
  SyncQueueCompanion values;
  values.retryCount = 0;
  updateSyncQueue(m_db, values, QStringLiteral("id = ?"), {id});
}

void SyncQueueStore::deleteOperation(qint64 id) {
  m_db.execute(QStringLiteral("DELETE FROM sync_queue WHERE id = ?;"), {id});
}

// Puts the row at the limit at once instead of counting up. MAX keeps a higher count: with a limit
// of 5, a row at 2 goes to 5 and one at 7 stays at 7.
void SyncQueueStore::markOperationFailed(qint64 id, const QString& reason) {
  m_db.execute(QStringLiteral("UPDATE sync_queue SET retry_count = MAX(retry_count, ?), "
                              "last_error = COALESCE(?, last_error) WHERE id = ?;"),
               {kRetryLimit, reasonOrNull(reason), id});
}

// Moves the unsent operations to the new id, in the row and in the payload. A payload without an
// "id" key stays as it is, since json_set would add one. An "id" of JSON null counts as present,
// as json_type gives the text 'null' for it, and is replaced. Synced rows keep the old id.
void SyncQueueStore::renameRecord(const QString& table, const QString& fromId, const QString& toId) {
  m_db.execute(QStringLiteral("UPDATE sync_queue SET record_id = ?, payload = CASE WHEN json_type(payload, '$.id') "
                              "IS NULL THEN payload ELSE json_set(payload, '$.id', ?) END "
                              "WHERE target_table = ? AND record_id = ? AND is_synced = 0;"),
               {toId, toId, table, fromId});
}

void SyncQueueStore::resetAllFailedOperations() {
  SyncQueueCompanion values;
  values.retryCount = 0;
  updateSyncQueue(m_db, values, QStringLiteral("retry_count >= ?"), {kRetryLimit});
}

void SyncQueueStore::cleanSyncedOperations() {
  m_db.execute(QStringLiteral("DELETE FROM sync_queue WHERE is_synced = 1;"));
}

void SyncQueueStore::clear() {
  m_db.execute(QStringLiteral("DELETE FROM sync_queue;"));
}

// Counts before it deletes, as the unsent rows are gone afterwards. Synced rows are deleted too
// but not counted: of three old rows with one synced, all go and the result is 2. A row created
// exactly at `instant` stays.
qint64 SyncQueueStore::removeQueuedBefore(const QStringList& tables, const QDateTime& instant) {
  qint64 unsent = 0;
  for (const QString& table : tables) {
    unsent += m_db.scalar(QStringLiteral("SELECT count(*) FROM sync_queue WHERE target_table = ? AND created_at < ? "
                                         "AND is_synced = 0;"),
                          {table, instant})
                  .toLongLong();
    m_db.execute(QStringLiteral("DELETE FROM sync_queue WHERE target_table = ? AND created_at < ?;"), {table, instant});
  }
  return unsent;
}

// Drops the tables' rows whatever their age or state, so unsent changes go as well, and the caller
// is not told how many.
void SyncQueueStore::removeOperationsOf(const QStringList& tables) {
  for (const QString& table : tables)
    m_db.execute(QStringLiteral("DELETE FROM sync_queue WHERE target_table = ?;"), {table});
}
