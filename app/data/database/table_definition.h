#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "app_export.h"

// One column of a table definition: the column's name, SQL type, nullability, default (an SQL literal, empty for
// none) and its column constraint (empty for none).
struct APP_EXPORT ColumnDefinition {
  QString name;
  QString type;
  bool nullable = false;
  QString defaultValue;
  QString constraint;

  // As in CREATE TABLE: "name" TYPE NULL|NOT NULL [DEFAULT value] [constraint].
  QString sql() const;
  // As in ALTER TABLE ... ADD COLUMN. SQLite refuses a UNIQUE column there, so a UNIQUE constraint is left out;
  // upgraded files carry that rule as a unique index instead.
  QString addColumnSql() const;
};

// One table of the schema, from which every statement about it is written.
struct APP_EXPORT TableDefinition {
  QString name;
  QList<ColumnDefinition> columns;
  QStringList primaryKey;         // table-level key; empty when a column carries PRIMARY KEY itself
  QList<QStringList> uniqueKeys;  // table-level unique keys

  // CREATE TABLE IF NOT EXISTS, under this table's name or another one (for a rebuild).
  QString createSql(const QString& asName = {}) const;
  const ColumnDefinition& column(const QString& columnName) const;
  QStringList columnNames() const;
};

APP_EXPORT QString quotedIdentifier(const QString& name);
