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

QList<std::pair<QString, QString>> SnapshotMarks::due() {
  QList<std::pair<QString, QString>> records;
  SqliteStatement rows =
      m_db.prepare(QStringLiteral("SELECT target_table, record_id FROM snapshots_due ORDER BY rowid;"));
  while (rows.step()) records.append({rows.text(0), rows.text(1)});
  return records;
}

void SnapshotMarks::clearAll() {
  m_db.exec(QStringLiteral("DELETE FROM snapshots_due;"));
}
