#pragma once

#include <QString>
#include <memory>

#include "app_export.h"
#include "data/database/database_worker.h"

// The application's local SQLite file: "zelmora.db.sqlite", its schema (app_schema.h), its version and what happens
// each time it is opened. The file opens lazily on the worker at the first job (DatabaseWorker), and there:
//   - SQLite's temporary directory is set to the application's temporary folder, once per process;
//   - a new file (user_version 0) gets every table; an older or newer one runs the upgrade steps above its version;
//   - the preparation runs: foreign keys on, then the journal pragmas (WAL, synchronous FULL, temp_store MEMORY;
//     failures only logged), missing tables re-created, and the performance indexes (failures only logged);
//   - user_version becomes kSchemaVersion when it was anything else.
// An error in any other statement of the opening fails it: the version stays, and every job fails with that error.
// A lock held by another connection is waited for (SqliteConnection::kBusyTimeoutMs); held longer, it fails only
// the job that opened, and the next job opens again.
class APP_EXPORT AppDatabase : public DatabaseWorker {
  Q_OBJECT

 public:
  static constexpr int kSchemaVersion = 28;
  static constexpr auto kFileName = "zelmora.db.sqlite";
  // The file in $ZELMORA_DATA_DIR when set, else in the user's documents folder.
  static QString defaultFilePath();

  explicit AppDatabase(const QString& filePath = defaultFilePath(), QObject* parent = nullptr);

  const QString& filePath() const { return m_filePath; }

  // The whole opening of the file at `path`, as run on the worker; public for the upgrade tests.
  static std::unique_ptr<SqliteConnection> open(const QString& path);

 private:
  static void prepare(SqliteConnection& connection);

  QString m_filePath;
};
