#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "app_export.h"

class SqliteConnection;
class SqliteStatement;

// Rows and checked writes of the two live tables, data_cache (one JSON document per business record) and
// sync_queue (operations waiting to be sent). Date-times are stored as whole seconds since the Unix epoch and read
// back as local date-times, so fractions of a second are lost.

struct APP_EXPORT DataCacheData {
  qint64 id = 0;
  QString targetTable;
  QString recordId;
  QString jsonData;
  QDateTime cachedAt;

  // The column list to SELECT for fromRow, in table order.
  static QString selectColumns();
  static DataCacheData fromRow(const SqliteStatement& statement);
  QString toString() const;
  friend bool operator==(const DataCacheData&, const DataCacheData&) = default;
};
APP_EXPORT size_t qHash(const DataCacheData& row, size_t seed = 0);

struct APP_EXPORT SyncQueueData {
  qint64 id = 0;
  QString targetTable;
  QString operation;
  QString recordId;
  QString payload;
  QDateTime createdAt;
  qint64 retryCount = 0;
  bool isSynced = false;
  // Why the backend did not take it the last time, as the user reads it; empty before any failure.
  QString lastError;

  static QString selectColumns();
  static SyncQueueData fromRow(const SqliteStatement& statement);
  QString toString() const;
  friend bool operator==(const SyncQueueData&, const SyncQueueData&) = default;
};
APP_EXPORT size_t qHash(const SyncQueueData& row, size_t seed = 0);

// Partial rows for inserts and updates: an absent column takes its default on insert and keeps its value on update.
// The row id is never given; SQLite numbers the rows.
struct APP_EXPORT DataCacheCompanion {
  std::optional<QString> targetTable;
  std::optional<QString> recordId;
  std::optional<QString> jsonData;
  std::optional<QDateTime> cachedAt;

  QString toString() const;
};

struct APP_EXPORT SyncQueueCompanion {
  std::optional<QString> targetTable;
  std::optional<QString> operation;
  std::optional<QString> recordId;
  std::optional<QString> payload;
  std::optional<QDateTime> createdAt;
  std::optional<qint64> retryCount;
  std::optional<bool> isSynced;

  QString toString() const;
};

enum class OnConflict { Abort, Replace };

// Every write below is checked before any statement is compiled: on insert each NOT NULL column without a default
// must be present, and every present value must be acceptable (a non-null text, a valid date-time). A violation
// throws InvalidRowError naming the field, and nothing reaches the file. Constraint violations of the file itself
// (the unique key of data_cache, the 0-or-1 check of is_synced) throw DatabaseError.

// Inserts one row; returns its new id. With OnConflict::Replace an existing (target_table, record_id) row is
// replaced by a new row with a new id.
APP_EXPORT qint64 insertDataCache(SqliteConnection& connection, const DataCacheCompanion& row,
                                  OnConflict onConflict = OnConflict::Abort);
// Inserts all rows with one prepared statement, inside one transaction (a savepoint within an open one). All rows
// are checked before the first is written.
APP_EXPORT void insertDataCacheRows(SqliteConnection& connection, const QList<DataCacheCompanion>& rows,
                                    OnConflict onConflict = OnConflict::Abort);
APP_EXPORT qint64 insertSyncQueue(SqliteConnection& connection, const SyncQueueCompanion& row);
// Sets the present columns on the rows matching `where` (SQL with ? placeholders bound from whereParams); returns
// the number of rows changed. A companion without any present column changes nothing.
APP_EXPORT qint64 updateSyncQueue(SqliteConnection& connection, const SyncQueueCompanion& values, const QString& where,
                                  const QVariantList& whereParams = {});
