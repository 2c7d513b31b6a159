/*
 * Builds filter conditions as plain values and writes a whole tree of them as one query parameter.
 * A leaf carries column, operator and value, while a group carries its children and its kind.
 * Writing starts at the root in queryParameter(); groupList() and groupElement() then call each
 * other down to the leaves. The nested text stays unencoded until the root percent-encodes it, so
 * nothing is encoded twice.
 */
#include "services/backend/rest_filter.h"

#include <QStringList>

#include "services/backend/rest_encoding.h"

RestFilter RestFilter::leaf(QString column, const char* op, QJsonValue value) {
  RestFilter filter;
  filter.m_column = std::move(column);
  filter.m_operator = QLatin1String(op);
  filter.m_value = std::move(value);
  return filter;
}

RestFilter RestFilter::in(QString column, QJsonArray values) {
  return leaf(std::move(column), "in", std::move(values));
}

RestFilter RestFilter::anyOf(QList<RestFilter> conditions) {
  RestFilter filter;
  filter.m_kind = Kind::Any;
  filter.m_children = std::move(conditions);
  return filter;
}

RestFilter RestFilter::allOf(QList<RestFilter> conditions) {
  RestFilter filter = anyOf(std::move(conditions));
  filter.m_kind = Kind::All;
  return filter;
}

RestFilter RestFilter::negated() const {
  RestFilter filter = *this;
  // Toggles instead of setting, so negating twice gives back the original condition.
  filter.m_negated = !m_negated;
  return filter;
}

QString RestFilter::operation(bool inGroup) const {
  QString text = m_negated ? QStringLiteral("not.") : QString();
  text += m_operator + QLatin1Char('.');
  // The list is bracketed in both contexts, and an empty array gives "in.()". Each item passes
  // through listItem() because a comma separates items here.
  if (m_operator == QLatin1String("in")) {
    QStringList items;
    for (const QJsonValue& value : m_value.toArray()) items << RestEncoding::listItem(RestEncoding::valueText(value));
    return text + QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
  }
  const QString value = RestEncoding::valueText(m_value);
  // `is` takes a keyword, never a quoted text; a value at the top level runs to the end of its parameter.
  if (!inGroup || m_operator == QLatin1String("is")) return text + value;
  return text + RestEncoding::listItem(value);
}

QString RestFilter::groupList() const {
  QStringList elements;
  for (const RestFilter& child : m_children) elements << child.groupElement();
  return QLatin1Char('(') + elements.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString RestFilter::groupElement() const {
  if (m_kind == Kind::Leaf) return m_column + QLatin1Char('.') + operation(true);
  const QString name = m_kind == Kind::Any ? QStringLiteral("or") : QStringLiteral("and");
  return (m_negated ? QStringLiteral("not.") : QString()) + name + groupList();
}

QString RestFilter::queryParameter() const {
  // Negation sits in different places: a leaf carries it after the equals sign, as in
  // "column=not.eq.value", while a group carries it in the parameter name, as in "not.or=(...)".
  if (m_kind == Kind::Leaf)
    return RestEncoding::percent(m_column) + QLatin1Char('=') + RestEncoding::percent(operation(false));
  const QString name = QString::fromLatin1(m_kind == Kind::Any ? "or" : "and");
  return RestEncoding::percent(m_negated ? QStringLiteral("not.") + name : name) + QLatin1Char('=') +
         RestEncoding::percent(groupList());
}
