#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>

#include "app_export.h"

// The names the backup and the spreadsheet archive carry: the shop's name and the names of the files.
namespace BackupNames {

// The profile's "shop_name" as text without surrounding white space; "Zelmora" when the profile has none.
APP_EXPORT QString shopName(const QJsonObject& profile);
// The shop name fit for a file name: every character but ASCII letters, digits and "_", white space and the Arabic
// block (U+0600 to U+06FF) becomes "_"; then trimmed.
APP_EXPORT QString fileShopName(const QString& shopName);
// "نسخة_احتياطية_<shop>_<milliseconds since the epoch>.json"
APP_EXPORT QString backupFileName(const QString& shopName, qint64 millisecondsSinceEpoch);
// "أرشيف_<shop>_<year>-<month>-<day>.xlsx", month and day without leading zeros: one file per day.
APP_EXPORT QString archiveFileName(const QString& shopName, const QDate& day);

}  // namespace BackupNames
