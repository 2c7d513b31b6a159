/*
 * Reads a database's schema back as plain strings and numbers that a test can compare with an
 * expected list.
 */
#pragma once

#include <QStringList>

#include "data/database/sqlite_connection.h"

// Reads what a file holds, in the form expected_schema.h writes it.
inline QStringList columnsOf(SqliteConnection& connection, const QString& table) {
  // Entries look like "discount REAL NOTNULL 0.0" and keep the table's column order. A table that
  // does not exist gives an empty list.
  QStringList columns;
  for (const QVariantMap& column : connection.select(QStringLiteral("PRAGMA table_info(\"%1\");").arg(table))) {
    QString text = column["name"].toString() + u' ' + column["type"].toString() +
                   (column["notnull"].toInt() ? QStringLiteral(" NOTNULL") : QStringLiteral(" NULL"));
    if (column["dflt_value"].isValid()) text += u' ' + column["dflt_value"].toString();
    // pk is the column's place in the primary key, counted from 1, and 0 for a column outside it.
    if (column["pk"].toInt()) text += QStringLiteral(" pk");
    columns << text;
  }
  return columns;
}

// The name filter drops sqlite_sequence, which AUTOINCREMENT brings, and the automatic indexes
// behind UNIQUE and PRIMARY KEY.
inline QStringList namesOf(SqliteConnection& connection, const QString& type) {
  QStringList names;
  for (const QVariantMap& row : connection.select(
           QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY name;"),
           {type})) {
    names << row["name"].toString();
  }
  return names;
}

inline int userVersion(SqliteConnection& connection) {
  return connection.scalar(QStringLiteral("PRAGMA user_version;")).toInt();
}
