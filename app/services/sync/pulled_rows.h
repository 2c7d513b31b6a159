#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include "app_export.h"

// What a pull does to the backend's rows before they reach the cache.
namespace PulledRows {

// The columns a pull selects: for the four tables with a creator, every column and the embedded "creator" (its
// "full_name" and "email") through the table's created_by foreign key; "*" for any other table.
APP_EXPORT QString columnsOf(const QString& table);

// Whether the table's cached records keep fields that the backend does not hold (see carryOverLocalFields).
APP_EXPORT bool keepsLocalFields(const QString& table);

// Gives each pulled row, matched by its "id" with a cached record, the fields this device keeps for itself where
// the row lacks them: "created_by_name" when the row has no "creator", "previous_balance" and "balance_after" when
// null or absent, "payment_method" when null, absent or "".
APP_EXPORT void carryOverLocalFields(QList<QJsonObject>& rows, const QList<QJsonObject>& cached);

// The payment method of a sale, as its vault rows record it in their notes ("<method> - <sale id>"), for pulled
// sales whose "payment_method" is absent or "نقداً". Notes naming "نقداً", or without " - ", tell nothing.
APP_EXPORT void repairPaymentMethods(QList<QJsonObject>& sales, const QList<QJsonObject>& vaultRows);

}  // namespace PulledRows
