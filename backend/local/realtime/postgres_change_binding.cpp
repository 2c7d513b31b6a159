/*
 * Parses the change feeds a join asks for and turns their filters into SQL. matches compares
 * event, schema and table in memory, while the filter itself is judged by the database through
 * sqlCondition and sqlParameter, which must be used as a pair. The filter's value travels as a
 * bound parameter; only the quoted column name and an operator from a fixed table enter the SQL
 * text.
 */
#include "realtime/postgres_change_binding.h"

#include <QHash>
#include <stdexcept>

#include "realtime/row_change.h"

namespace {

constexpr int kMaxInValues = 100;

// Also serves as the list of accepted operators. The entry for in is empty because sqlCondition
// writes that one as = any(...).
const QHash<QString, QString>& sqlOperators() {
  static const QHash<QString, QString> operators{{QStringLiteral("eq"), QStringLiteral("=")},
                                                 {QStringLiteral("neq"), QStringLiteral("<>")},
                                                 {QStringLiteral("lt"), QStringLiteral("<")},
                                                 {QStringLiteral("lte"), QStringLiteral("<=")},
                                                 {QStringLiteral("gt"), QStringLiteral(">")},
                                                 {QStringLiteral("gte"), QStringLiteral(">=")},
                                                 {QStringLiteral("in"), QString()}};
  return operators;
}

// Strips blanks and one pair of outer quotes. A lone quote is kept, since it cannot be both the
// opening and the closing one.
QString unquoted(QString value) {
  value = value.trimmed();
  if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
    return value.mid(1, value.size() - 2);
  return value;
}

// An array literal whose every element is quoted, so commas, braces and blanks in a value stay inside it.
QByteArray arrayLiteral(const QStringList& values) {
  QStringList quoted;
  for (QString v : values) {
    // Backslashes are doubled first; the other way round, those added before quotes would be
    // doubled too. The values a,b and c"d give {"a,b","c\"d"}.
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    quoted << QLatin1Char('"') + v + QLatin1Char('"');
  }
  return (QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}')).toUtf8();
}

}  // namespace

PostgresChangeBinding PostgresChangeBinding::fromMap(const QJsonObject& map, qint64 id) {
  PostgresChangeBinding b;
  b.id = id;
  // Upper-cased so that "insert" equals the change type in matches; a missing event means every
  // kind.
  b.event = map.value(QStringLiteral("event")).toString(QStringLiteral("*")).toUpper();
  b.schema = map.value(QStringLiteral("schema")).toString(QStringLiteral("public"));
  b.table = map.value(QStringLiteral("table")).toString();
  b.filter = map.value(QStringLiteral("filter")).toString();
  if (b.event != QLatin1String("*") && b.event != QLatin1String("INSERT") && b.event != QLatin1String("UPDATE") &&
      b.event != QLatin1String("DELETE"))
    throw std::invalid_argument("invalid event " + b.event.toStdString());
  if (b.table.isEmpty()) throw std::invalid_argument("a table is required");
  if (b.filter.isEmpty()) return b;

  const qsizetype equals = b.filter.indexOf(QLatin1Char('='));
  // The dot is searched after the equals sign and only the first one counts: price=gte.9.5 gives
  // column price, operator gte and value 9.5.
  const qsizetype dot = b.filter.indexOf(QLatin1Char('.'), equals + 1);
  // A position of 0 would mean an empty column name, which elsewhere stands for "no filter".
  if (equals <= 0 || dot < 0) throw std::invalid_argument("invalid filter " + b.filter.toStdString());
  b.column = b.filter.left(equals).trimmed();
  b.op = b.filter.mid(equals + 1, dot - equals - 1);
  const QString value = b.filter.mid(dot + 1);
  if (!sqlOperators().contains(b.op)) throw std::invalid_argument("invalid filter operator " + b.op.toStdString());
  if (b.op == QLatin1String("in")) {
    if (!value.startsWith(QLatin1Char('(')) || !value.endsWith(QLatin1Char(')')))
      throw std::invalid_argument("invalid filter " + b.filter.toStdString());
    // Empty items are dropped: (a,,b) gives two values, while () gives none and is refused below.
    for (const QString& item : value.mid(1, value.size() - 2).split(QLatin1Char(','), Qt::SkipEmptyParts))
      b.values << unquoted(item);
    if (b.values.isEmpty() || b.values.size() > kMaxInValues)
      throw std::invalid_argument("an in filter takes 1 to 100 values");
  } else {
    b.values << value;
  }
  return b;
}

QJsonObject PostgresChangeBinding::toMap() const {
  QJsonObject map{{QStringLiteral("id"), id},
                  {QStringLiteral("event"), event},
                  {QStringLiteral("schema"), schema},
                  {QStringLiteral("table"), table}};
  if (!filter.isEmpty()) map.insert(QStringLiteral("filter"), filter);
  return map;
}

bool PostgresChangeBinding::matches(const RowChange& change) const {
  return change.schema == schema && change.table == table && (event == QLatin1String("*") || event == change.type);
}

// A comparison with a null column yields null, which coalesce turns into false, so such a row
// fails even neq. For price=gte.9.5 and firstParam 2 the result is coalesce(t."price" >= $2,
// false).
QString PostgresChangeBinding::sqlCondition(int firstParam) const {
  if (column.isEmpty()) return QStringLiteral("true");
  const QString name =
      QLatin1Char('"') + QString(column).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
  const QString param = QLatin1Char('$') + QString::number(firstParam);
  if (op == QLatin1String("in"))
    return QStringLiteral("coalesce(t.") + name + QStringLiteral(" = any(") + param + QStringLiteral("), false)");
  return QStringLiteral("coalesce(t.") + name + QLatin1Char(' ') + sqlOperators().value(op) + QLatin1Char(' ') + param +
         QStringLiteral(", false)");
}

// Each filter takes exactly one parameter: an in list is sent as a single array literal for =
// any($n).
QByteArray PostgresChangeBinding::sqlParameter() const {
  return op == QLatin1String("in") ? arrayLiteral(values) : values.value(0).toUtf8();
}
