/*
 * Turns one list of tables, in which each table and column carries the version it first appeared
 * in, into the CREATE statements of a given schema version. build walks the list, skips tables
 * newer than the requested version and hands the others to createSql, which filters and orders
 * their columns. It then adds the sync-id indexes and stamps user_version. The list serves all
 * versions, so a new column or table is described once, with its version, and older versions leave
 * it out by themselves.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "data/database/sqlite_connection.h"

// Builds a file as an older version of the application left it: the tables of that version with the columns they
// had then, later columns appended in the order they came (as ALTER TABLE leaves them), the sync-id and category
// indexes of the versions that had them, and user_version.
namespace older_files {

// One column and the first version that had it. createSql reads the column's name out of the SQL
// text, so the text has to begin with the name in double quotes.
struct Column {
  int since;
  QString sql;
};

// One table and the first version that had it; below that version build creates nothing for it.
// The columns a table started with carry the table's own version.
struct Table {
  int since;
  QString name;
  // The position counts: it settles the order between columns of the same version, and for the
  // rebuilt tables it is the order in the file from version 24 on.
  QList<Column> columns;  // in today's order
  // Goes in straight after the last column, before the closing parenthesis, so it must bring its
  // own leading comma. Empty for a table without table-level constraints.
  QString tail = {};
};

const QString kBool = QStringLiteral(" INTEGER NOT NULL DEFAULT 0 CHECK (\"%1\" IN (0, 1))");

// A 0/1 column that starts as 0: flag(1, "is_deleted") gives "is_deleted" INTEGER NOT NULL DEFAULT
// 0 CHECK ("is_deleted" IN (0, 1)). The column is_active of warehouses starts as 1 and is
// therefore written out in full.
inline Column flag(int since, const QString& name) {
  return {since, u'"' + name + u'"' + kBool.arg(name)};
}

// Built at the first call and shared by all callers after that. A column added by a later version
// goes where today's order has it, with that version as since; createSql works out its place in
// older files. In a rebuilt table a column newer than 24 has to end the list, because createSql no
// longer sorts there and ALTER TABLE can only append: conversion_factor (28) ends sale_items.
inline const QList<Table>& tables() {
  static const QList<Table> all{
      {1,
       "persons",
       {{1, "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"},
        {1, "\"name\" TEXT NOT NULL"},
        {1, "\"phone\" TEXT NOT NULL DEFAULT ''"},
        {1, "\"type\" TEXT NOT NULL"},
        {1, "\"address\" TEXT NULL"},
        {1, "\"opening_balance\" REAL NOT NULL DEFAULT 0.0"},
        {1, "\"balance\" REAL NOT NULL DEFAULT 0.0"},
        {12, "\"sync_id\" TEXT NULL"},
        flag(1, "is_deleted"),
        {14, "\"updated_at\" INTEGER NULL"}}},
      {1,
       "products",
       {{1, "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"},
        {1, "\"name\" TEXT NOT NULL"},
        {1, "\"price\" REAL NOT NULL"},
        {1, "\"cost_price\" REAL NOT NULL DEFAULT 0.0"},
        {1, "\"stock\" REAL NOT NULL DEFAULT 0.0"},
        {1, "\"category\" TEXT NOT NULL DEFAULT ''"},
        {1, "\"unit\" TEXT NULL"},
        {2, "\"barcode\" TEXT NULL"},
        {1, "\"supplier_id\" INTEGER NULL REFERENCES persons (id)"},
        {1, "\"image_url\" TEXT NULL"},
        {12, "\"sync_id\" TEXT NULL"},
        flag(1, "is_deleted"),
        {14, "\"updated_at\" INTEGER NULL"},
        {16, "\"expiry_date\" INTEGER NULL"}}},
      {1,
       "sales",
       {{1, "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"},
        {1, "\"date\" INTEGER NOT NULL"},
        {1, "\"total\" REAL NOT NULL"},
        {11, "\"discount\" REAL NOT NULL DEFAULT 0.0"},
        {1, "\"items_count\" INTEGER NOT NULL"},
        {1, "\"customer_id\" INTEGER NULL REFERENCES persons (id)"},
        {3, "\"payment_type\" TEXT NOT NULL DEFAULT 'cash'"},
        {3, "\"amount_paid\" REAL NOT NULL DEFAULT 0.0"},
        flag(1, "is_quotation"),
        flag(1, "is_return"),
        flag(8, "is_points_sale"),
        {8, "\"validity_days\" INTEGER NULL"},
        {12, "\"sync_id\" TEXT NULL"},
        flag(1, "is_deleted"),
        {14, "\"updated_at\" INTEGER NULL"},
        {20, "\"serial_number\" INTEGER NULL"},
        {23, "\"warehouse_id\" TEXT NULL"},
        {25, "\"device_prefix\" TEXT NULL"},
        {28, "\"returned_at\" INTEGER NULL"}}},
      {1,
       "sale_items",
       {{1, "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"},
        {1, "\"sale_id\" INTEGER NOT NULL REFERENCES sales (id)"},
        {1, "\"product_name\" TEXT NOT NULL"},
        {1, "\"price\" REAL NOT NULL"},
        {1, "\"cost_price\" REAL NOT NULL DEFAULT 0.0"},
        {1, "\"quantity\" REAL NOT NULL DEFAULT 0.0"},
        {1, "\"category\" TEXT NULL"},
        {1, "\"unit\" TEXT NULL"},
        {2, "\"barcode\" TEXT NULL"},
        {12, "\"sync_id\" TEXT NULL"},
        flag(1, "is_deleted"),
        {19, "\"returned_quantity\" REAL NOT NULL DEFAULT 0.0"},
        {14, "\"updated_at\" INTEGER NULL"},
        {23, "\"warehouse_id\" TEXT NULL"},
        {28, "\"conversion_factor\" INTEGER NOT NULL DEFAULT 1"}}},
      {1,
       "purchases",
       {{1, "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"},
        {1, "\"date\" INTEGER NOT NULL"},
        {1, "\"total\" REAL NOT NULL"},
        {9, "\"discount\" REAL NOT NULL DEFAULT 0.0"},
        {9, "\"amount_paid\" REAL NOT NULL DEFAULT 0.0"},
        {1, "\"items_count\" INTEGER NOT NULL"},
        {1, "\"supplier_id\" INTEGER NULL REFERENCES persons (id)"},
        flag(1, "is_return"),
        {1, "\"payment_type\" TEXT NOT NULL DEFAULT 'cash'"},
        {12, "\"sync_id\" TEXT NULL"},
        flag(1, "is_deleted"),
        {14, "\"updated_at\" INTEGER NULL"},
        {23, "\"warehouse_id\" TEXT NULL"},
        {28, "\"returned_at\" INTEGER NULL"}}},
      {1,
       "purchase_items",
       {{1, "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"},
        {1, "\"purchase_id\" INTEGER NOT NULL REFERENCES purchases (id)"},
        {1, "\"product_name\" TEXT NOT NULL"},
        {1, "\"cost_price\" REAL NOT NULL"},
        {1, "\"sale_price\" REAL NOT NULL DEFAULT 0.0"},
        {1, "\"quantity\" REAL NOT NULL DEFAULT 0.0"},
        {1, "\"category\" TEXT NULL"},
        {1, "\"unit\" TEXT NULL"},
        {2, "\"barcode\" TEXT NULL"},
        {12, "\"sync_id\" TEXT NULL"},
        flag(1, "is_deleted"),
        {19, "\"returned_quantity\" REAL NOT NULL DEFAULT 0.0"},
        {14, "\"updated_at\" INTEGER NULL"},
        {23, "\"warehouse_id\" TEXT NULL"}}},
      {1,
       "expenses",
       {{1, "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"},
        {1, "\"title\" TEXT NOT NULL"},
        {1, "\"amount\" REAL NOT NULL"},
        {1, "\"date\" INTEGER NOT NULL"},
        {1, "\"category\" TEXT NOT NULL DEFAULT 'عام'"},
        {12, "\"sync_id\" TEXT NULL"},
        flag(1, "is_deleted"),
        {14, "\"updated_at\" INTEGER NULL"}}},
      {1,
       "vault_transactions",
       {{1, "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"},
        {1, "\"title\" TEXT NOT NULL"},
        {1, "\"amount\" REAL NOT NULL"},
        {1, "\"date\" INTEGER NOT NULL"},
        {1, "\"type\" TEXT NOT NULL"},
        {5, "\"notes\" TEXT NULL"},
        {1, "\"person_id\" INTEGER NULL REFERENCES persons (id)"},
        {12, "\"sync_id\" TEXT NULL"},
        flag(1, "is_deleted"),
        {14, "\"updated_at\" INTEGER NULL"},
        {28, "\"invoice_id\" TEXT NULL"}}},
      {10,
       "system_settings",
       {{10, "\"key\" TEXT NOT NULL"}, {10, "\"value\" TEXT NOT NULL"}},
       ", PRIMARY KEY (\"key\")"},
      {18,
       "categories",
       {{18, "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"},
        {18, "\"name\" TEXT NOT NULL"},
        {18, "\"type\" TEXT NOT NULL"},
        {18, "\"sync_id\" TEXT NULL UNIQUE"},
        flag(18, "is_deleted"),
        {18, "\"updated_at\" INTEGER NULL"}},
       ", UNIQUE (\"name\", \"type\")"},
      {21,
       "data_cache",
       {{21, "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"},
        {21, "\"target_table\" TEXT NOT NULL"},
        {21, "\"record_id\" TEXT NOT NULL"},
        {21, "\"json_data\" TEXT NOT NULL"},
        {21, "\"cached_at\" INTEGER NOT NULL"}},
       ", UNIQUE (\"target_table\", \"record_id\")"},
      {21,
       "sync_queue",
       {{21, "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"},
        {21, "\"target_table\" TEXT NOT NULL"},
        {21, "\"operation\" TEXT NOT NULL"},
        {21, "\"record_id\" TEXT NOT NULL"},
        {21, "\"payload\" TEXT NOT NULL"},
        {21, "\"created_at\" INTEGER NOT NULL"},
        {21, "\"retry_count\" INTEGER NOT NULL DEFAULT 0"},
        flag(21, "is_synced"),
        {27, "\"last_error\" TEXT NULL"}}},
      {22,
       "item_movements",
       {{22, "\"id\" TEXT NOT NULL"},
        {22, "\"product_id\" TEXT NOT NULL"},
        {22, "\"type\" TEXT NOT NULL"},
        {22, "\"quantity\" REAL NOT NULL"},
        {22, "\"price\" REAL NOT NULL"},
        {22, "\"date\" INTEGER NOT NULL"},
        {22, "\"notes\" TEXT NULL"},
        {22, "\"created_at\" INTEGER NULL"},
        {22, "\"sync_id\" TEXT NULL UNIQUE"},
        flag(22, "is_deleted"),
        {22, "\"warehouse_id\" TEXT NULL"}},
       ", PRIMARY KEY (\"id\")"},
      {23,
       "warehouses",
       {{23, "\"id\" TEXT NOT NULL"},
        {23, "\"name\" TEXT NOT NULL"},
        {23, "\"code\" TEXT NULL"},
        {23, "\"address\" TEXT NULL"},
        flag(23, "is_default"),
        {23, "\"is_active\" INTEGER NOT NULL DEFAULT 1 CHECK (\"is_active\" IN (0, 1))"},
        flag(23, "is_deleted"),
        {23, "\"created_at\" INTEGER NULL"},
        {23, "\"updated_at\" INTEGER NULL"},
        {23, "\"sync_id\" TEXT NULL UNIQUE"}},
       ", PRIMARY KEY (\"id\")"},
      {23,
       "warehouse_stocks",
       {{23, "\"id\" TEXT NOT NULL"},
        {23, "\"warehouse_id\" TEXT NOT NULL"},
        {23, "\"product_id\" TEXT NOT NULL"},
        {23, "\"stock\" REAL NOT NULL DEFAULT 0.0"},
        {23, "\"min_stock_alert\" REAL NOT NULL DEFAULT 0.0"},
        {23, "\"updated_at\" INTEGER NULL"},
        {23, "\"sync_id\" TEXT NULL UNIQUE"}},
       ", PRIMARY KEY (\"id\")"},
      {23,
       "stock_transfers",
       {{23, "\"id\" TEXT NOT NULL"},
        {23, "\"transfer_number\" INTEGER NULL"},
        {23, "\"from_warehouse_id\" TEXT NOT NULL"},
        {23, "\"to_warehouse_id\" TEXT NOT NULL"},
        {23, "\"date\" INTEGER NOT NULL"},
        {23, "\"status\" TEXT NOT NULL DEFAULT 'completed'"},
        {23, "\"notes\" TEXT NULL"},
        {23, "\"created_by\" TEXT NULL"},
        flag(23, "is_deleted"),
        {23, "\"updated_at\" INTEGER NULL"},
        {23, "\"sync_id\" TEXT NULL UNIQUE"}},
       ", PRIMARY KEY (\"id\")"},
      {23,
       "stock_transfer_items",
       {{23, "\"id\" TEXT NOT NULL"},
        {23, "\"transfer_id\" TEXT NOT NULL"},
        {23, "\"product_id\" TEXT NOT NULL"},
        {23, "\"quantity\" REAL NOT NULL"},
        {23, "\"created_at\" INTEGER NULL"}},
       ", PRIMARY KEY (\"id\")"},
  };
  return all;
}

// Tables that have today's column order from version 24 on. products at version 23 ends with
// barcode (2), sync_id (12), updated_at (14) and expiry_date (16); at version 24 barcode stands
// between unit and supplier_id.
const QStringList kRebuiltTables{"products", "sale_items", "purchase_items"};
// Tables that get a unique index on sync_id from version 15 on. They exist since version 1 and
// have the column since 12, so the index finds both. Later tables with a sync_id declare it UNIQUE
// in the column itself and need no entry here.
const QStringList kSyncedTables{"products",  "persons",        "sales",    "sale_items",
                                "purchases", "purchase_items", "expenses", "vault_transactions"};

// The CREATE TABLE statement of `table` as a file at `version` had it; `leaveOut` names columns it lacked anyway.
inline QString createSql(const Table& table, int version, const QStringList& leaveOut = {}) {
  // A copy, because the sort below reorders it and the list from tables() is shared.
  QList<Column> columns;
  for (const Column& column : table.columns) {
    // The text between the first and the second quote: "phone" TEXT NOT NULL gives phone. Section
    // 0 is the empty text before the first quote.
    const QString name = column.sql.section(u'"', 1, 1);
    // Names are compared exactly, upper and lower case included. At version 13, sync_id (12) stays
    // and updated_at (14) goes.
    if (column.since <= version && !leaveOut.contains(name)) columns << column;
  }
  // Before the rebuild of version 24, added columns stand at the end in the order they were added.
  if (!(version >= 24 && kRebuiltTables.contains(table.name))) {
    // Has to be stable, so that columns of one version keep their list order. For sales at version
    // 11 the version 1 columns come first, then payment_type and amount_paid (3), is_points_sale
    // and validity_days (8), and last discount (11), although the list has discount right after
    // total.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const Column& a, const Column& b) { return a.since < b.since; });
  }
  QStringList parts;
  for (const Column& column : columns) parts << column.sql;
  // The three-argument arg fills the placeholders in one pass, so text that came in with the
  // columns is not searched for placeholders again.
  return QStringLiteral("CREATE TABLE \"%1\" (%2%3);").arg(table.name, parts.join(QStringLiteral(", ")), table.tail);
}

// Writes the schema of `version` into an empty file. `leaveOut` maps "table.column" to columns left out.
inline void build(SqliteConnection& connection, int version, const QStringList& leaveOut = {}) {
  // The statements have no IF NOT EXISTS, so a table that is already in the file makes its CREATE
  // fail. Version 20, for example, gets ten tables: the eight of version 1, system_settings (10)
  // and categories (18).
  for (const Table& table : tables()) {
    if (table.since > version) continue;
    QStringList leaveOutHere;
    // An entry such as "sales.discount" counts for sales alone and reaches createSql as discount.
    // An entry that matches no table or column of this version changes nothing and raises no
    // error.
    for (const QString& entry : leaveOut) {
      if (entry.section(u'.', 0, 0) == table.name) leaveOutHere << entry.section(u'.', 1);
    }
    connection.exec(createSql(table, version, leaveOutHere));
  }
  // Files of versions 12 to 14 have the sync_id column without the index, so they can hold
  // duplicate sync ids. From 15 on, leaveOut must not name sync_id of these tables, or CREATE
  // INDEX refers to a missing column.
  if (version >= 15) {
    for (const QString& name : kSyncedTables) {
      connection.exec(
          QStringLiteral("CREATE UNIQUE INDEX idx_%1_sync_id ON %1 (sync_id) WHERE sync_id IS NOT NULL;").arg(name));
    }
  }
  connection.exec(QStringLiteral("PRAGMA user_version = %1;").arg(version));
}

}  // namespace older_files
