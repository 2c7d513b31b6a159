#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "app_export.h"
#include "services/localdb/cache_store.h"

// The head of a JSON backup; its "data" are the cached tables.
struct APP_EXPORT BackupHeader {
  QString exportedAt;
  QString shopName;
  QString userId;
};

// The backup file's text: UTF-8, two spaces per level, every member and element on its own line, members in the
// order of the format ("version", "exported_at", "shop_name", "user_id", "data"; the tables in the order given),
// integers without a decimal point and the records' amounts with one (5.0), other than ASCII written as itself. Large
// tables are encoded on several threads. Throws DataFormatError for a number JSON cannot hold (NaN, infinity).
APP_EXPORT QByteArray encodeBackup(const BackupHeader& header, const QList<TableRecords>& tables);

// The cached tables a backup holds, in the order of its "data".
APP_EXPORT const QStringList& backupTables();
