#include "data/database/app_database.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <mutex>

#include "core/errors.h"
#include "core/logging.h"
#include "data/database/app_schema.h"
#include "data/database/figure_columns.h"
#include "data/database/method_notes.h"
#include "data/database/record_instant.h"
#include "data/database/schema_migration.h"
#include "platform/data_folder.h"

namespace {

void log(const QString& line) {
  qCDebug(lcDb).noquote() << "[AppDatabase]" << line;
}

// SQLite reads this process-wide setting without a lock, so it is set once, before the first connection opens.
void useApplicationTemporaryFolder() {
  static std::once_flag once;
  std::call_once(once, [] {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (folder.isEmpty()) return;
    sqlite3_temp_directory = sqlite3_mprintf("%s", QDir::toNativeSeparators(folder).toUtf8().constData());
  });
}

}  // namespace

QString AppDatabase::defaultFilePath() {
  return QDir(dataFolder(QStandardPaths::DocumentsLocation)).filePath(QString::fromLatin1(kFileName));
}

AppDatabase::AppDatabase(const QString& filePath, QObject* parent)
    : DatabaseWorker([filePath] { return open(filePath); }, parent), m_filePath(filePath) {}

std::unique_ptr<SqliteConnection> AppDatabase::open(const QString& path) {
  useApplicationTemporaryFolder();
  QDir().mkpath(QFileInfo(path).absolutePath());
  auto connection = std::make_unique<SqliteConnection>(path);

  const int storedVersion = connection->scalar(QStringLiteral("PRAGMA user_version;")).toInt();
  if (storedVersion == 0) {
    SchemaMigration::createAll(*connection);
  } else if (storedVersion != kSchemaVersion) {
    SchemaMigration::upgrade(*connection, storedVersion);
  }
  prepare(*connection);
  if (storedVersion != kSchemaVersion) {
    connection->exec(QStringLiteral("PRAGMA user_version = %1;").arg(kSchemaVersion));
  }
  return connection;
}

void AppDatabase::prepare(SqliteConnection& connection) {
  connection.exec(QStringLiteral("PRAGMA foreign_keys = ON;"));
  RecordInstant::registerFunction(connection);
  try {
    connection.exec(QStringLiteral("PRAGMA journal_mode = WAL;"));
    // A sale is on disk when its commit returns, so a printed receipt survives a power cut; NORMAL in WAL mode
    // could lose the last commits before a checkpoint, and the reopened till would reuse their invoice numbers.
    connection.exec(QStringLiteral("PRAGMA synchronous = FULL;"));
    connection.exec(QStringLiteral("PRAGMA temp_store = MEMORY;"));
  } catch (const DatabaseError& error) {
    log(QStringLiteral("SQLite performance pragmas skipped: ") + error.message());
  }

  QSet<QString> existing;
  for (const QVariantMap& row :
       connection.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table';"))) {
    existing.insert(row.value(QStringLiteral("name")).toString());
  }
  for (const TableDefinition& table : appSchemaTables()) {
    if (!existing.contains(table.name)) SchemaMigration::safeCreateTable(connection, table);
  }
  // A store cached before the snapshot marks existed has its records without a snapshot marked once, for the
  // backfill's next walk (SnapshotMarks). A document that is not JSON is marked too: the walk reports it.
  if (existing.contains(QStringLiteral("data_cache")) && !existing.contains(QStringLiteral("snapshots_due"))) {
    connection.exec(QStringLiteral(
        "INSERT OR IGNORE INTO snapshots_due (target_table, record_id) SELECT target_table, record_id FROM data_cache "
        "WHERE target_table IN ('sales', 'purchases', 'vault_transactions') AND CASE WHEN json_valid(json_data) "
        "THEN json_extract(json_data, '$.previous_balance') IS NULL ELSE 1 END ORDER BY id;"));
  }

  try {
    connection.exec(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_sync_queue_pending ON sync_queue (is_synced, retry_count, id);"));
    connection.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_data_cache_table ON data_cache (target_table);"));
    // The owner's figures read these; a file without them fails only those reads.
    FigureColumns::add(connection);
    MethodNotes::addIndex(connection);
  } catch (const DatabaseError& error) {
    log(QStringLiteral("Warning creating performance indexes: ") + error.message());
  }
}
