/*
 * Keeps a list of (table, record id) pairs in snapshots_due. due() reads a batch from the front of
 * the list and clear() removes just the pairs it is given, so a caller can walk a batch, clear it
 * and ask for the next.
 */
#include "services/localdb/snapshot_marks.h"

#include "data/database/sqlite_connection.h"
#include "services/localdb/cache_tables.h"

bool SnapshotMarks::holdsSnapshots(const QString& table) {
  return table == CacheTable::kSales || table == CacheTable::kPurchases || table == CacheTable::kVault;
}

void SnapshotMarks::mark(const QString& table, const QString& recordId) {
  m_db.execute(QStringLiteral("INSERT OR IGNORE INTO snapshots_due (target_table, record_id) VALUES (?, ?);"),
               {table, recordId});
}

QList<std::pair<QString, QString>> SnapshotMarks::due(qsizetype limit) {
  QList<std::pair<QString, QString>> records;
  SqliteStatement rows =
      m_db.prepare(QStringLiteral("SELECT target_table, record_id FROM snapshots_due ORDER BY rowid LIMIT ?;"));
  rows.bind(1, qint64(limit));
  while (rows.step()) records.append({rows.text(0), rows.text(1)});
  return records;
}

void SnapshotMarks::clear(const QList<std::pair<QString, QString>>& marks) {
  SqliteStatement remove =
      m_db.prepare(QStringLiteral("DELETE FROM snapshots_due WHERE target_table = ? AND record_id = ?;"));
  for (const auto& [table, recordId] : marks) {
    remove.bind(1, table).bind(2, recordId);
    remove.step();
    // SQLite refuses new bindings on a statement that has been stepped until it is reset, so
    // without this the second pair could not be bound.
    remove.reset();
  }
}

void SnapshotMarks::clearAll() {
  m_db.exec(QStringLiteral("DELETE FROM snapshots_due;"));
}
