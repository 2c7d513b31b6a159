/*
 * Creates the tables of a new file and brings an older file's tables up to date. The upgrade walks
 * one ordered list of steps, and each step whose bound lies above the file's version works on the
 * connection through small helpers that look tables up by name in the application's schema. The
 * guarded helpers log a DatabaseError and go on, which lets a step run again over work already
 * done; plain statements let the error end the upgrade. Step order matters, because later steps
 * use columns and tables that earlier ones added.
 */
#include "data/database/schema_migration.h"

#include <QStringList>

#include "core/errors.h"
#include "core/logging.h"
#include "data/database/app_schema.h"
#include "data/database/sqlite_connection.h"

namespace {

void log(const QString& line) {
  qCDebug(lcDb).noquote() << "[SchemaMigration]" << line;
}

// Gives the definition as the schema has it today, not as it stood at the step's version, so an
// old step can create a table that already holds columns a later step adds.
const TableDefinition& table(const QString& name) {
  return appSchemaTable(name);
}

void add(SqliteConnection& connection, const QString& tableName, const QStringList& columns) {
  for (const QString& column : columns) SchemaMigration::safeAddColumn(connection, table(tableName), column);
}

void addToEach(SqliteConnection& connection, const QStringList& tableNames, const QString& column) {
  for (const QString& tableName : tableNames) SchemaMigration::safeAddColumn(connection, table(tableName), column);
}

void create(SqliteConnection& connection, const QStringList& tableNames) {
  for (const QString& tableName : tableNames) SchemaMigration::safeCreateTable(connection, table(tableName));
}

// Step 12 gives these tables their sync_id and step 15 cleans it up, so both must work from the
// same list.
const QStringList kSyncedTables{"products",  "persons",        "sales",    "sale_items",
                                "purchases", "purchase_items", "expenses", "vault_transactions"};

// Keeps the oldest row of each sync identifier, then makes the identifier unique where it is set.
void cleanUpSyncIds(SqliteConnection& connection) {
  // Duplicates must go before the indexes are made, since SQLite refuses a unique index over
  // repeated values. With ids 3, 7 and 9 sharing one sync_id, the minimum is 3, so 7 and 9 are
  // deleted. Row 3 is not deleted, so the minimum stays the same while the statement runs. Rows
  // without a sync_id are kept. An error here is not caught and ends the upgrade.
  for (const QString& name : kSyncedTables) {
    connection.exec(QStringLiteral("DELETE FROM %1 WHERE sync_id IS NOT NULL AND id > "
                                   "(SELECT MIN(older.id) FROM %1 AS older WHERE older.sync_id = %1.sync_id);")
                        .arg(name));
  }
  for (const QString& name : kSyncedTables) {
    // Guarded table by table, so a failure on one still lets the following tables get their index.
    try {
      connection.exec(
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_%1_sync_id ON %1 (sync_id) WHERE sync_id IS NOT NULL;")
              .arg(name));
    } catch (const DatabaseError& error) {
      log(QStringLiteral("Error creating index on %1: %2").arg(name, error.message()));
    }
  }
}

void createCategories(SqliteConnection& connection) {
  try {
    connection.exec(table(QStringLiteral("categories")).createSql());
  } catch (const DatabaseError&) {
    // The table is there in a shape the definition cannot be created over: make its names unique instead.
    connection.exec(
        QStringLiteral("DELETE FROM categories WHERE id NOT IN (SELECT MIN(id) FROM categories GROUP BY name, type);"));
    // Has to follow the delete above: of ids 1 and 4 with the same name and type only 1 is left,
    // and the index can then be built.
    connection.exec(
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_categories_name_type ON categories (name, type);"));
  }
}

// Quotations and other sales are numbered separately, 1, 2, 3 ... in id order.
void numberSales(SqliteConnection& connection) {
  // The count includes the row itself, so numbering starts at 1. For ids 1 (sale), 2 (quotation),
  // 3 (sale) and 5 (quotation) the numbers are 1, 1, 2 and 2. A second run numbers the rows afresh
  // from those present then.
  connection.exec(
      QStringLiteral("UPDATE sales SET serial_number = (SELECT COUNT(*) FROM sales AS earlier "
                     "WHERE earlier.is_quotation = sales.is_quotation AND earlier.id <= sales.id);"));
}

// The columns later steps add to the tables that step 24 rebuilds: the rebuild gives the tables the shape they had
// then, and those steps add their columns after it.
const QStringList kAddedAfterTheRebuild{"conversion_factor"};

TableDefinition asRebuiltAt24(const QString& name) {
  TableDefinition definition = table(name);
  // Filters a copy of the definition. Left in, the column would be named in rebuildTable's copy
  // statement, and an old table that lacks it would make the rebuild fail.
  definition.columns.removeIf(
      [](const ColumnDefinition& column) { return kAddedAfterTheRebuild.contains(column.name); });
  return definition;
}

void rebuildItemTables(SqliteConnection& connection) {
  // One guard covers the three rebuilds: a failure rolls back that table, skips those after it,
  // and the upgrade goes on to step 25.
  try {
    for (const char* name : {"products", "sale_items", "purchase_items"}) {
      SchemaMigration::rebuildTable(connection, asRebuiltAt24(name));
    }
  } catch (const DatabaseError& error) {
    log(QStringLiteral("Warning in migration 24: %1").arg(error.message()));
  }
}

// bound is the first version that no longer needs the step: a file at version 14 gets step 15, a
// file at 15 does not. run is a plain function pointer, so the lambdas in the list cannot capture
// anything.
struct UpgradeStep {
  int bound;
  void (*run)(SqliteConnection&);
};

// Keep the bounds ascending, because upgrade runs the list as it stands. Step 15 reads the sync_id
// of step 12, and step 24 copies columns that the steps before it add. Versions without an entry,
// such as 4 or 13, need no change.
const UpgradeStep kUpgradeSteps[] = {
    {2,
     [](SqliteConnection& c) {
       addToEach(c, {"products", "sale_items", "purchase_items"}, "barcode");
     }},
    {3,
     [](SqliteConnection& c) {
       add(c, "sales", {"payment_type", "amount_paid"});
     }},
    {5, [](SqliteConnection& c) { add(c, "vault_transactions", {"notes"}); }},
    {8,
     [](SqliteConnection& c) {
       add(c, "sales", {"is_points_sale", "validity_days"});
     }},
    {9,
     [](SqliteConnection& c) {
       add(c, "purchases", {"discount", "amount_paid"});
     }},
    {10, [](SqliteConnection& c) { create(c, {"system_settings"}); }},
    {11, [](SqliteConnection& c) { add(c, "sales", {"discount"}); }},
    {12, [](SqliteConnection& c) { addToEach(c, kSyncedTables, "sync_id"); }},
    {14,
     [](SqliteConnection& c) {
       // The same eight tables as kSyncedTables, in another order.
       addToEach(c,
                 {"sale_items", "purchase_items", "products", "persons", "sales", "purchases", "expenses",
                  "vault_transactions"},
                 "updated_at");
     }},
    {15, cleanUpSyncIds},
    {16, [](SqliteConnection& c) { add(c, "products", {"expiry_date"}); }},
    {18, createCategories},
    {19,
     [](SqliteConnection& c) {
       addToEach(c, {"sale_items", "purchase_items"}, "returned_quantity");
     }},
    {20,
     [](SqliteConnection& c) {
       add(c, "sales", {"serial_number"});
       // Fills the column added just above, so the two calls cannot change places.
       numberSales(c);
     }},
    {21,
     [](SqliteConnection& c) {
       create(c, {"data_cache", "sync_queue"});
     }},
    {22, [](SqliteConnection& c) { create(c, {"item_movements"}); }},
    {23,
     [](SqliteConnection& c) {
       create(c, {"warehouses", "warehouse_stocks", "stock_transfers", "stock_transfer_items"});
       // item_movements may come from step 22 with this column already in it; the addition then
       // fails and is only logged.
       addToEach(c, {"sales", "sale_items", "purchases", "purchase_items", "item_movements"}, "warehouse_id");
     }},
    {24, rebuildItemTables},
    {25, [](SqliteConnection& c) { add(c, "sales", {"device_prefix"}); }},
    {26,
     [](SqliteConnection& c) {
       // Repeats the creations of steps 21 to 23 for files past those versions that lack one of
       // the tables; tables that exist are left as they are.
       create(c, {"data_cache", "sync_queue", "item_movements", "warehouses", "warehouse_stocks", "stock_transfers",
                  "stock_transfer_items"});
     }},
    {27, [](SqliteConnection& c) { add(c, "sync_queue", {"last_error"}); }},
    {28,
     [](SqliteConnection& c) {
       addToEach(c, {"sales", "purchases"}, "returned_at");
       // Step 24 leaves this column out through kAddedAfterTheRebuild, so a column added to a
       // rebuilt table in a later step belongs in that list too.
       add(c, "sale_items", {"conversion_factor"});
       add(c, "vault_transactions", {"invoice_id"});
     }},
};

}  // namespace

void SchemaMigration::createAll(SqliteConnection& connection) {
  for (const TableDefinition& definition : appSchemaTables()) connection.exec(definition.createSql());
}

void SchemaMigration::upgrade(SqliteConnection& connection, int fromVersion) {
  // Does not record the version reached.
  for (const UpgradeStep& step : kUpgradeSteps) {
    if (fromVersion < step.bound) step.run(connection);
  }
}

void SchemaMigration::safeCreateTable(SqliteConnection& connection, const TableDefinition& definition) {
  try {
    const QVariant existing = connection.scalar(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name = ?;"), {definition.name});
    if (!existing.isValid()) connection.exec(definition.createSql());
  } catch (const DatabaseError&) {
    // Reached when the lookup or the creation failed; creation is tried once more, and a second
    // failure is only logged.
    try {
      connection.exec(definition.createSql());
    } catch (const DatabaseError& error) {
      log(QStringLiteral("Warning creating table %1: %2").arg(definition.name, error.message()));
    }
  }
}

void SchemaMigration::safeAddColumn(SqliteConnection& connection, const TableDefinition& definition,
                                    const QString& column) {
  try {
    // SQLite has no IF NOT EXISTS for columns, so an existing column shows up as an error, caught
    // below.
    connection.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;")
                        .arg(quotedIdentifier(definition.name), definition.column(column).addColumnSql()));
  } catch (const DatabaseError& error) {
    log(QStringLiteral("Skipping addColumn %1 on %2: Already exists or error: %3")
            .arg(column, definition.name, error.message()));
  }
}

void SchemaMigration::rebuildTable(SqliteConnection& connection, const TableDefinition& definition) {
  // Dropping the old table would otherwise fail or cascade while other tables refer to it.
  const bool foreignKeysWereOn = connection.scalar(QStringLiteral("PRAGMA foreign_keys;")).toInt() == 1;
  if (foreignKeysWereOn) connection.exec(QStringLiteral("PRAGMA foreign_keys = OFF;"));
  const auto restoreForeignKeys = [&] {
    if (foreignKeysWereOn) connection.exec(QStringLiteral("PRAGMA foreign_keys = ON;"));
  };

  const QString name = quotedIdentifier(definition.name);
  const QString copyName = QStringLiteral("tmp_for_copy_") + definition.name;
  QStringList columns;
  for (const QString& column : definition.columnNames()) columns << quotedIdentifier(column);
  const QString columnList = columns.join(QStringLiteral(", "));
  try {
    connection.transaction([&] {
      // Indexes SQLite made itself for constraints have no SQL; the new table's constraints make them again.
      QStringList dependentSql;
      // Read before the drop, which removes the table's indexes and triggers along with their SQL.
      for (const QVariantMap& row : connection.select(
               QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN ('index', 'trigger', "
                              "'view') AND sql IS NOT NULL;"),
               {definition.name})) {
        dependentSql << row.value(QStringLiteral("sql")).toString();
      }
      connection.exec(definition.createSql(copyName));
      // Both sides name the columns, so their order in the old table does not matter, and a column
      // the definition lacks is left behind.
      connection.exec(
          QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3;").arg(quotedIdentifier(copyName), columnList, name));
      connection.exec(QStringLiteral("DROP TABLE %1;").arg(name));
      connection.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(quotedIdentifier(copyName), name));
      // These statements name the table by its own name, so they can run only after the rename.
      for (const QString& sql : dependentSql) connection.exec(sql);
    });
  } catch (const DatabaseError&) {
    restoreForeignKeys();
    throw;
  }
  restoreForeignKeys();
}
