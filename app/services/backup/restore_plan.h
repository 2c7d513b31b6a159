#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"

// One member of a backup's "data" as the restore treats it.
struct APP_EXPORT RestoreMember {
  QString name;
  // The documents that replace the table's, in the backup's order; none for a member that changes nothing (not a
  // table of the backup, or not an array).
  std::optional<QList<QJsonObject>> records;
};

// What a restore writes, prepared before anything is written.
struct APP_EXPORT RestorePlan {
  // The backup's tables in the order of the format, then the other members.
  QList<RestoreMember> members;
  // Elements left out: not an object, without an id, not readable as the record of their table (a reader of the
  // table would fail on them), with a value the backend's column does not take, or, in a backup of another store,
  // naming a record the backup does not hold where the reference cannot be cleared.
  int skipped = 0;
  // The backup came from another store, and every record was given a new id.
  bool renamed = false;
};

// Prepares the "data" of a backup for the store `storeId` (the signed-in store, empty when nobody is signed in):
// each kept document carries that store's id in its "user_id" when it has the key. When the backup names another
// store (its `backupStoreId` or a document's "user_id"), every record gets a new id and the references follow; a
// reference to a record the backup does not hold is cleared where the backend's column may be null.
APP_EXPORT RestorePlan planRestore(const QJsonObject& data, const QString& storeId, const QString& backupStoreId);

// How many of `records` would replace a newer version of themselves among `current` (the same table's records as
// this device holds them): those whose current copy, found by id, was updated after the backup's copy. A record
// without an update time on either side counts as not newer.
APP_EXPORT int countNewerThanBackup(const QList<QJsonObject>& records, const QList<QJsonObject>& current);
