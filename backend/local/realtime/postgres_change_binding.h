#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

struct RowChange;

// One change feed a channel asked for in its join: event kind, schema, table and an optional row filter of the
// form column=op.value (eq, neq, lt, lte, gt, gte, or in.(a,b,c)).
struct PostgresChangeBinding {
  qint64 id = 0;
  QString event;  // "*", "INSERT", "UPDATE" or "DELETE"
  QString schema;
  QString table;
  QString filter;
  QString column;  // empty without a filter
  QString op;
  QStringList values;

  // Throws std::invalid_argument with the reason a hosted project gives for an unusable entry.
  static PostgresChangeBinding fromMap(const QJsonObject& map, qint64 id);
  // The entry of the join reply: the request's fields and the id events will carry.
  QJsonObject toMap() const;

  bool matches(const RowChange& change) const;
  // The SQL condition on alias t for the filter (column names are checked by the caller), with its parameter as
  // $<firstParam>, or "true" without a filter.
  QString sqlCondition(int firstParam) const;
  QByteArray sqlParameter() const;
};
