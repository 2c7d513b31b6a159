#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

class BackendClient;
class LocalDbService;
class SyncStamps;

// Pulls of the store's tables from the backend into the record cache.
//
// A table with a pull stamp is pulled incrementally: the rows whose "updated_at" is at least the stamp minus
// kOverlap (the rows of the last minutes before the stamp come again and merge harmlessly), merged into the cache.
// A table without one, or a forced pull, fetches every row and replaces the table's cache. Either way the records
// with unsynced operations are spared, and pulled stock carries this device's unsent stock changes
// (LocalDbService). The stamp then moves to the newest "updated_at" received (the server sets it on every write),
// never past now; an empty incremental pull moves it to now.
class APP_EXPORT TablePull : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kOverlap{300};

  TablePull(BackendClient& client, LocalDbService& localDb, SyncStamps& stamps, QObject* parent = nullptr);

  // One pull of `table` for the store; true when rows arrived and were stored. Never throws: a failure is logged
  // and leaves the table's cache and stamp as they were.
  QCoro::Task<bool> pull(QString table, QString storeId, bool forceFull);

  // Every row of the store's table (deleted ones only with `includeDeleted`; only those updated since
  // `updatedAfter` minus kOverlap when set), ordered by id, in pages of TableQuery::kPageSize. Throws the backend's
  // error.
  QCoro::Task<QList<QJsonObject>> fetch(QString table, QString storeId, bool includeDeleted,
                                        std::optional<DateTime> updatedAfter);

 private:
  BackendClient& m_client;
  LocalDbService& m_localDb;
  SyncStamps& m_stamps;
};
