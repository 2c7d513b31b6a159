#pragma once

#include <QList>
#include <QString>

#include "app_export.h"
#include "data/database/table_definition.h"

// The tables of the local database file, in the order of creation and of the open-time check. Only data_cache,
// sync_queue and balance_recalculations are used; the others are older relational tables that are still created and
// brought up to date, but never read or written.
APP_EXPORT const QList<TableDefinition>& appSchemaTables();

// The definition of one of those tables; throws DatabaseError for any other name.
APP_EXPORT const TableDefinition& appSchemaTable(const QString& name);
