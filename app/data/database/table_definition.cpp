/*
 * Builds the SQL text that creates a table or adds a column from a description of its columns and
 * keys. Names are quoted, but types, defaults and constraints are pasted in as they stand, so they
 * must already be valid SQL fragments. Nothing here runs a statement.
 */
#include "data/database/table_definition.h"

#include "core/errors.h"

namespace {

QString quotedList(const QStringList& names) {
  QStringList quoted;
  for (const QString& name : names) quoted << quotedIdentifier(name);
  return quoted.join(QStringLiteral(", "));
}

// An empty defaultValue means no DEFAULT clause at all, so a column defaulting to empty text needs
// the SQL literal '' here.
QString columnSql(const ColumnDefinition& column, bool withConstraint) {
  QString sql = quotedIdentifier(column.name) + u' ' + column.type +
                (column.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
  if (!column.defaultValue.isEmpty()) sql += QStringLiteral(" DEFAULT ") + column.defaultValue;
  if (withConstraint && !column.constraint.isEmpty()) sql += u' ' + column.constraint;
  return sql;
}

}  // namespace

// Inner quotes are doubled, so a"b becomes "a""b" and cannot end the identifier early.
QString quotedIdentifier(const QString& name) {
  QString escaped = name;
  return u'"' + escaped.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString ColumnDefinition::sql() const {
  return columnSql(*this, true);
}

QString ColumnDefinition::addColumnSql() const {
  // The comparison is exact: a longer constraint that merely contains UNIQUE is kept whole.
  return columnSql(*this, constraint != QStringLiteral("UNIQUE"));
}

QString TableDefinition::createSql(const QString& asName) const {
  QStringList parts;
  for (const ColumnDefinition& column : columns) parts << column.sql();
  if (!primaryKey.isEmpty()) parts << QStringLiteral("PRIMARY KEY (%1)").arg(quotedList(primaryKey));
  for (const QStringList& key : uniqueKeys) parts << QStringLiteral("UNIQUE (%1)").arg(quotedList(key));
  // Both values go into one arg call, so a %1 or %2 inside a name or default is not substituted
  // again.
  return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2);")
      .arg(quotedIdentifier(asName.isEmpty() ? name : asName), parts.join(QStringLiteral(", ")));
}

// The reference points into columns and is valid only while that list is alive and unchanged.
// Names must match in case as well.
const ColumnDefinition& TableDefinition::column(const QString& columnName) const {
  for (const ColumnDefinition& column : columns) {
    if (column.name == columnName) return column;
  }
  throw DatabaseError(QStringLiteral("Table %1 has no column %2").arg(name, columnName));
}

QStringList TableDefinition::columnNames() const {
  QStringList names;
  for (const ColumnDefinition& column : columns) names << column.name;
  return names;
}
