#pragma once

#include <QString>

#include "app_export.h"

class SqliteConnection;
struct TableDefinition;

// Creating the schema in a new file and bringing an older file up to the current version, one step per version
// bound. Steps are not one transaction: each statement takes effect on its own, so a failed upgrade keeps the steps
// already run and the next opening repeats them (additions and creations then find their work done).
class APP_EXPORT SchemaMigration {
 public:
  SchemaMigration() = delete;

  // Every table of the schema, in schema order; no index.
  static void createAll(SqliteConnection& connection);
  // Runs, in order, every step whose bound is above fromVersion. Unguarded statements throw DatabaseError.
  static void upgrade(SqliteConnection& connection, int fromVersion);

  // Creates the table when the file lacks it; never throws (failures go to the debug log).
  static void safeCreateTable(SqliteConnection& connection, const TableDefinition& table);
  // ALTER TABLE ... ADD COLUMN with the column's current definition; never throws (failures, typically a column
  // that exists already, go to the debug log).
  static void safeAddColumn(SqliteConnection& connection, const TableDefinition& table, const QString& column);
  // Rebuilds the table under its current definition, keeping its rows (copied by column name), its indexes and
  // triggers, in one transaction with foreign keys switched off meanwhile. Throws DatabaseError and leaves the table
  // as it was when the copy fails (for example when the old table lacks a column of the definition).
  static void rebuildTable(SqliteConnection& connection, const TableDefinition& table);
};
