#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "data/models/catalogue/person_model.h"

// The customer and supplier lists as the screens show them: searched, then sorted by one of five keys.
namespace PeopleList {

inline const QString kByName = QStringLiteral("name");
inline const QString kBalanceDescending = QStringLiteral("balance_desc");
inline const QString kBalanceAscending = QStringLiteral("balance_asc");
inline const QString kLastTransaction = QStringLiteral("last_transaction");
inline const QString kOldestTransaction = QStringLiteral("oldest_transaction");

// A person without ledger rows counts as last moved on 1 January 2000 (local time) in the two date orders.
APP_EXPORT DateTime noTransactionDate();

// The persons whose lower-case name holds the lower-case query, or whose phone holds it; a query of digits also
// finds a phone by its local form (Egyptian "010..." finds "2010..."). The query is not trimmed: blanks around it
// match only names that hold them. An empty query keeps everyone.
APP_EXPORT QList<PersonModel> search(const QList<PersonModel>& persons, const QString& query);

// Sorted by `key`; an unknown key sorts by name (code-unit order, capitals first).
APP_EXPORT void sort(QList<PersonModel>& persons, const QString& key, const QHash<QString, DateTime>& lastDates);

}  // namespace PeopleList
