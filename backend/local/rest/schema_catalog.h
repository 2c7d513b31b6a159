#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class PgConnection;

struct TableInfo {
  QString name;
  QStringList columns;  // in table order
  QStringList primaryKey;
  // Column -> its DEFAULT expression, cast to the column's type; columns without one are absent.
  QHash<QString, QString> defaults;
  bool hasColumn(const QString& column) const { return columns.contains(column); }
};

struct ForeignKey {
  QString name;
  QString table;
  QStringList columns;
  QString refTable;
  QStringList refColumns;
};

struct FunctionArg {
  QString name;
  QString type;
};

struct FunctionInfo {
  QString name;
  QList<FunctionArg> args;
  int defaults = 0;  // the last `defaults` arguments may be left out
  QString returnType;
  bool returnsSet = false;
};

// The names of the exposed schema (public) as the database has them: every table, column and function name of a
// request is checked here before it is written into SQL.
class SchemaCatalog {
 public:
  void load(PgConnection& connection);

  const TableInfo* table(const QString& name) const;
  const QList<ForeignKey>& foreignKeys() const { return m_foreignKeys; }
  QList<FunctionInfo> functions(const QString& name) const { return m_functions.values(name); }

 private:
  QHash<QString, TableInfo> m_tables;
  QList<ForeignKey> m_foreignKeys;
  QMultiHash<QString, FunctionInfo> m_functions;
};
