#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include "app_export.h"

// One condition of a REST read, update or delete: a column compared with a value, or an or/and group of
// conditions. Column names come from the code; values may come from anywhere and are encoded by RestEncoding.
class APP_EXPORT RestFilter {
 public:
  static RestFilter eq(QString column, QJsonValue value) { return leaf(std::move(column), "eq", std::move(value)); }
  static RestFilter neq(QString column, QJsonValue value) { return leaf(std::move(column), "neq", std::move(value)); }
  static RestFilter gt(QString column, QJsonValue value) { return leaf(std::move(column), "gt", std::move(value)); }
  static RestFilter gte(QString column, QJsonValue value) { return leaf(std::move(column), "gte", std::move(value)); }
  static RestFilter lt(QString column, QJsonValue value) { return leaf(std::move(column), "lt", std::move(value)); }
  static RestFilter lte(QString column, QJsonValue value) { return leaf(std::move(column), "lte", std::move(value)); }
  // Patterns: * or % match any run of characters, _ one character.
  static RestFilter like(QString column, QString pattern) { return leaf(std::move(column), "like", pattern); }
  static RestFilter ilike(QString column, QString pattern) { return leaf(std::move(column), "ilike", pattern); }
  // `value` is null, true or false.
  static RestFilter is(QString column, QJsonValue value) { return leaf(std::move(column), "is", std::move(value)); }
  static RestFilter in(QString column, QJsonArray values);
  static RestFilter anyOf(QList<RestFilter> conditions);
  static RestFilter allOf(QList<RestFilter> conditions);
  RestFilter negated() const;

  // The encoded query parameter, `name=value`, ready to join with &.
  QString queryParameter() const;

 private:
  enum class Kind { Leaf, Any, All };
  static RestFilter leaf(QString column, const char* op, QJsonValue value);
  // `op.value` of a leaf; inside a group the value is quoted.
  QString operation(bool inGroup) const;
  // The element inside a group: `column.op.value`, `or(...)` or `and(...)`, unencoded.
  QString groupElement() const;
  QString groupList() const;

  Kind m_kind = Kind::Leaf;
  bool m_negated = false;
  QString m_column;
  QString m_operator;
  QJsonValue m_value;
  QList<RestFilter> m_children;
};
