#pragma once

#include <QString>
#include <QStringList>

#include "app_export.h"

// The business tables the sync engine carries, in two groups: the master tables, which the others name and which
// are therefore pushed first, and the transactional tables. The master tables followed by the transactional ones
// are the data tables, in the order every push and pull uses.
namespace SyncTables {

APP_EXPORT const QStringList& masterTables();
APP_EXPORT const QStringList& transactionalTables();
APP_EXPORT const QStringList& dataTables();

// The place of a table's operations in a push: 0 for a master table, 1 for a transactional one, 2 for any other.
APP_EXPORT int pushGroup(const QString& table);

}  // namespace SyncTables
