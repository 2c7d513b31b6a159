/*
 * Opens, reopens and inspects the temporary database file behind a test, and builds the records
 * put into it.
 */
#include "temporary_store.h"

#include <sqlite3.h>

TemporaryStore::TemporaryStore() {
  service = std::make_unique<LocalDbService>(folder.filePath(QStringLiteral("zelmora.db.sqlite")));
  service->init();
}

QString TemporaryStore::path() const {
  return folder.filePath(QStringLiteral("zelmora.db.sqlite"));
}

void TemporaryStore::reopen() {
  // The old service goes first; assigning directly would construct the second one while the first
  // still had the file.
  service.reset();
  service = std::make_unique<LocalDbService>(path());
  service->init();
}

QJsonObject record(const QString& id, QJsonObject fields) {
  // Replaces an "id" already among the fields.
  fields.insert(QStringLiteral("id"), id);
  return fields;
}

qint64 countInFile(const QString& path, const QString& sql) {
  sqlite3* db = nullptr;
  // Read-only, so a missing file is not created.
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  qint64 count = -1;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    count = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return count;
}
