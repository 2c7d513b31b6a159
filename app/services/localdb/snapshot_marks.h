#pragma once

#include <QList>
#include <QString>
#include <utility>

#include "app_export.h"

class SqliteConnection;

// The invoices and ledger rows written without a balance snapshot since the snapshot backfill last walked them
// (snapshots_due), as one job on the database worker sees it. The record cache marks every such document in the job
// that writes it, so the backfill walks only the persons of marked records and a store whose records have had their
// walk costs it one look at an empty table. A record may stay without a snapshot by rule (an invoice's payment row,
// a deleted invoice); its mark goes once it has been walked.
class APP_EXPORT SnapshotMarks {
 public:
  // The cached tables whose documents carry a snapshot.
  static bool holdsSnapshots(const QString& table);

  explicit SnapshotMarks(SqliteConnection& connection) : m_db(connection) {}

  void mark(const QString& table, const QString& recordId);
  // The first `limit` marked records as (table, record id), in the order first marked.
  QList<std::pair<QString, QString>> due(qsizetype limit);
  // Takes these marks away.
  void clear(const QList<std::pair<QString, QString>>& marks);
  void clearAll();

 private:
  SqliteConnection& m_db;
};
