/*
 * Builds the SQL for one table request out of shared pieces: select list, filters, order and
 * embedded tables. Column names are checked against the catalogue and quoted, while filter values
 * and row bodies become numbered parameters. The parameters gather in the object as the text is
 * built, so a builder serves one statement and its list is read afterwards. Statements that return
 * rows wrap them as one JSON array plus a row count, the shape the service reads.
 */
#include "rest/rest_sql_builder.h"

#include "core/rest_errors.h"

namespace {

// The alias of the requested table in every statement. `nextAlias` raises its counter before use,
// so embedded tables start after it.
const QString kRoot = QStringLiteral("_t0");

// Casts a select entry may ask for; anything else would put caller text into SQL.
const QStringList kCasts = {
    QStringLiteral("text"),    QStringLiteral("integer"),         QStringLiteral("int"),     QStringLiteral("bigint"),
    QStringLiteral("numeric"), QStringLiteral("float8"),          QStringLiteral("boolean"), QStringLiteral("bool"),
    QStringLiteral("date"),    QStringLiteral("timestamptz"),     QStringLiteral("json"),    QStringLiteral("jsonb"),
    QStringLiteral("uuid"),    QStringLiteral("double precision")};

// Writes a PostgreSQL array literal. Quoting each value keeps commas, braces and the word NULL as
// plain text: `a` and `b,c` become `{"a","b,c"}`.
QString arrayLiteral(const QStringList& values) {
  QStringList quoted;
  for (QString v : values) {
    // Backslashes are doubled first; the other way round, the ones added before quotes would be
    // doubled too.
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    quoted << QLatin1Char('"') + v + QLatin1Char('"');
  }
  return QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
}

}  // namespace

// Doubles inner quotes, so `a"b` becomes `"a""b"`. Quoting also keeps upper case, which PostgreSQL
// would otherwise fold. It does not check that the name exists.
QString quoteIdentifier(const QString& name) {
  QString n = name;
  return QLatin1Char('"') + n.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

RestSqlBuilder::RestSqlBuilder(const SchemaCatalog& catalog, const TableInfo& table)
    : m_catalog(catalog), m_table(table) {}

// The number is the list size after appending, so the first value is `$1` and the text always
// matches the order of the list.
QString RestSqlBuilder::param(const QString& value) {
  m_params.append(value.toUtf8());
  return QStringLiteral("$%1").arg(m_params.size());
}

QString RestSqlBuilder::nextAlias() {
  return QStringLiteral("_t%1").arg(++m_aliases);
}

// The gate for columns named in `select`, filters, order and the conflict target: an unknown one
// is refused before it reaches the SQL.
QString RestSqlBuilder::columnRef(const TableInfo& table, const QString& alias, const QString& column) const {
  if (!table.hasColumn(column))
    throw restError(400, QStringLiteral("42703"),
                    QStringLiteral("column %1.%2 does not exist").arg(table.name, column));
  return alias + QLatin1Char('.') + quoteIdentifier(column);
}

// Does the same for the columns a write sets, under a different error code, before they are put in
// an insert or update list.
void RestSqlBuilder::checkBodyColumns(const TableInfo& table, const QStringList& columns) {
  for (const QString& c : columns) {
    if (!table.hasColumn(c))
      throw restError(400, QStringLiteral("PGRST204"),
                      QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(c, table.name));
  }
}

// Calls `embed` for related tables, which calls back here for their own entries, so nesting
// follows the depth of the request.
QString RestSqlBuilder::selectList(const TableInfo& table, const QString& alias, const QList<SelectItem>& items) {
  QStringList out;
  for (const SelectItem& item : items) {
    if (item.embed) {
      out << embed(table, alias, item);
    } else if (item.column == QLatin1String("*")) {
      out << alias + QStringLiteral(".*");
    } else {
      QString expr = columnRef(table, alias, item.column);
      if (!item.cast.isEmpty()) {
        // The lower-case form is both compared and written, so `INT` is accepted as `int`. A cast
        // `price::text` gives `_t0."price"::text as "price"`.
        if (!kCasts.contains(item.cast.toLower()))
          throw restError(400, QStringLiteral("PGRST100"), QStringLiteral("unsupported cast \"%1\"").arg(item.cast));
        expr += QStringLiteral("::") + item.cast.toLower();
      }
      // The output name becomes the key in the JSON.
      out << expr + QStringLiteral(" as ") + quoteIdentifier(item.alias.isEmpty() ? item.column : item.alias);
    }
  }
  return out.join(QStringLiteral(", "));
}

// Writes a related table as a subquery in the select list, tied to the parent row by a foreign key
// in either direction.
QString RestSqlBuilder::embed(const TableInfo& parent, const QString& parentAlias, const SelectItem& item) {
  const TableInfo* target = m_catalog.table(item.relation);
  QList<QPair<const ForeignKey*, bool>> candidates;  // bool: the parent holds the key (to-one)
  if (target) {
    for (const ForeignKey& fk : m_catalog.foreignKeys()) {
      // A hint picks one of several keys, by the constraint's name or by its column when the key
      // has just one.
      const bool matchesHint =
          item.hint.isEmpty() || fk.name == item.hint || (fk.columns.size() == 1 && fk.columns.first() == item.hint);
      if (!matchesHint) continue;
      // A table that refers to itself passes this first test, so it is embedded as to-one.
      if (fk.table == parent.name && fk.refTable == target->name)
        candidates.append({&fk, true});
      else if (fk.table == target->name && fk.refTable == parent.name)
        candidates.append({&fk, false});
    }
  }
  // An unknown relation ends here as well, because no keys are collected without a target.
  if (candidates.isEmpty())
    throw restError(400, QStringLiteral("PGRST200"),
                    QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache")
                        .arg(parent.name, item.relation));
  if (candidates.size() > 1)
    throw restError(300, QStringLiteral("PGRST201"),
                    QStringLiteral("Could not embed because more than one relationship was found for '%1' and '%2'")
                        .arg(parent.name, item.relation));
  const auto [fk, toOne] = candidates.first();
  const QString alias = nextAlias();
  // Drops the `_t` prefix, so `_t1` is paired with `_e1` and nested rows keep distinct names.
  const QString rowAlias = QStringLiteral("_e") + alias.mid(2);
  QStringList join;
  for (qsizetype i = 0; i < fk->columns.size(); ++i) {
    // If orders.customer_id refers to customers.id, embedding customers in orders gives `_t1."id"
    // = _t0."customer_id"`, and the reverse swaps the two columns. A key of several columns adds
    // one equality for each.
    const QString parentColumn = toOne ? fk->columns[i] : fk->refColumns[i];
    const QString targetColumn = toOne ? fk->refColumns[i] : fk->columns[i];
    join << alias + QLatin1Char('.') + quoteIdentifier(targetColumn) + QStringLiteral(" = ") + parentAlias +
                QLatin1Char('.') + quoteIdentifier(parentColumn);
  }
  const QString inner = QStringLiteral("select %1 from public.%2 %3 where %4")
                            .arg(selectList(*target, alias, item.children), quoteIdentifier(target->name), alias,
                                 join.join(QStringLiteral(" and ")));
  const QString name = quoteIdentifier(item.alias.isEmpty() ? item.relation : item.alias);
  // A to-one embed is null when nothing matches, while a to-many embed gives an empty array, since
  // `json_agg` over no rows would be null.
  if (toOne) return QStringLiteral("(select row_to_json(%1) from (%2) %1) as %3").arg(rowAlias, inner, name);
  return QStringLiteral("(select coalesce(json_agg(%1), '[]'::json) from (%2) %1) as %3").arg(rowAlias, inner, name);
}

// Recurses through and/or groups and puts each in parentheses, so nesting does not depend on
// operator precedence. Columns are looked up in the requested table, not in embedded ones.
QString RestSqlBuilder::condition(const Condition& c) {
  QString sql;
  if (c.kind != Condition::Kind::Leaf) {
    QStringList parts;
    for (const Condition& child : c.children) parts << condition(child);
    sql = QLatin1Char('(') +
          parts.join(c.kind == Condition::Kind::Or ? QStringLiteral(" or ") : QStringLiteral(" and ")) +
          QLatin1Char(')');
  } else {
    const QString column = columnRef(m_table, kRoot, c.column);
    // The lookup further down has no error branch, so `op` must be one of these, `is` or `in` by
    // the time it gets here.
    static const QHash<QString, QString> comparisons = {
        {QStringLiteral("eq"), QStringLiteral("=")},      {QStringLiteral("neq"), QStringLiteral("<>")},
        {QStringLiteral("gt"), QStringLiteral(">")},      {QStringLiteral("gte"), QStringLiteral(">=")},
        {QStringLiteral("lt"), QStringLiteral("<")},      {QStringLiteral("lte"), QStringLiteral("<=")},
        {QStringLiteral("like"), QStringLiteral("like")}, {QStringLiteral("ilike"), QStringLiteral("ilike")}};
    if (c.op == QLatin1String("is")) {
      static const QHash<QString, QString> tests = {{QStringLiteral("null"), QStringLiteral("null")},
                                                    {QStringLiteral("true"), QStringLiteral("true")},
                                                    {QStringLiteral("false"), QStringLiteral("false")},
                                                    {QStringLiteral("unknown"), QStringLiteral("unknown")}};
      // The word after `is` cannot be a parameter in SQL, so it comes from this fixed table and
      // never from the request text.
      const QString test = tests.value(c.value.toLower());
      if (test.isEmpty())
        throw restError(400, QStringLiteral("PGRST100"), QStringLiteral("\"is\" takes null, true, false or unknown"));
      sql = column + QStringLiteral(" is ") + test;
    } else if (c.op == QLatin1String("in")) {
      // The whole list is a single array parameter, whatever its length. Values 1 and 2 are sent
      // as `{"1","2"}`, and an empty list matches no row.
      sql = column + QStringLiteral(" = any(") + param(arrayLiteral(c.values)) + QLatin1Char(')');
    } else {
      QString value = c.value;
      // `*` stands for `%` in patterns, so `ab*` is matched as `ab%`.
      if (c.op == QLatin1String("like") || c.op == QLatin1String("ilike"))
        value.replace(QLatin1Char('*'), QLatin1Char('%'));
      sql = column + QLatin1Char(' ') + comparisons.value(c.op) + QLatin1Char(' ') + param(value);
    }
  }
  // The parentheses make `not` cover the whole test. A comparison with a null column stays null
  // when negated, so such a row is left out both ways.
  return c.negated ? QStringLiteral("not ") + QLatin1Char('(') + sql + QLatin1Char(')') : sql;
}

// Without filters this adds nothing, and the statement then covers the whole table, for updates
// and deletes too.
QString RestSqlBuilder::where(const QList<Condition>& filters) {
  if (filters.isEmpty()) return {};
  QStringList parts;
  for (const Condition& c : filters) parts << condition(c);
  return QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
}

QString RestSqlBuilder::orderBy(const QList<OrderTerm>& order) const {
  if (order.isEmpty()) return {};
  QStringList parts;
  for (const OrderTerm& o : order) {
    QString term =
        columnRef(m_table, kRoot, o.column) + (o.descending ? QStringLiteral(" desc") : QStringLiteral(" asc"));
    // With no explicit choice PostgreSQL's own rule holds: nulls last when ascending, first when
    // descending.
    if (o.nulls == OrderTerm::Nulls::First)
      term += QStringLiteral(" nulls first");
    else if (o.nulls == OrderTerm::Nulls::Last)
      term += QStringLiteral(" nulls last");
    parts << term;
  }
  return QStringLiteral(" order by ") + parts.join(QStringLiteral(", "));
}

QString RestSqlBuilder::select(const RestQuery& query, qint64 maxRows) {
  // The cap also serves as the default: with a maximum of 1000, a limit of 5000 or none gives
  // 1000, and 20 stays 20.
  const qint64 limit = qMin(query.limit.value_or(maxRows), maxRows);
  const QString inner = QStringLiteral("select %1 from public.%2 %3%4%5 limit %6 offset %7")
                            .arg(selectList(m_table, kRoot, query.select), quoteIdentifier(m_table.name), kRoot,
                                 where(query.filters), orderBy(query.order))
                            .arg(limit)
                            .arg(query.offset);
  // The limit sits in the inner query, so this `count(*)` is the size of the page and not the
  // table's total.
  return QStringLiteral("select coalesce(json_agg(_r), '[]'::json)::text, count(*) from (%1) _r").arg(inner);
}

// Leaves out limit and offset on purpose, as it gives the total that the page is measured against.
QString RestSqlBuilder::count(const RestQuery& query) {
  return QStringLiteral("select count(*) from public.%1 %2%3")
      .arg(quoteIdentifier(m_table.name), kRoot, where(query.filters));
}

// Runs the write in a `with` clause and selects from the rows it returns. Giving those rows the
// root alias lets the same select list and embeds work on them. Both halves share one snapshot, so
// embedded tables show their state before the write.
QString RestSqlBuilder::representationOf(const QString& dml, const RestQuery& query) {
  return QStringLiteral(
             "with _w as (%1 returning %2.*) select coalesce(json_agg(_r), '[]'::json)::text, count(*) "
             "from (select %3 from _w %2) _r")
      .arg(dml, kRoot, selectList(m_table, kRoot, query.select));
}

QString RestSqlBuilder::insert(const RestQuery& query, const QByteArray& rowsJson, const QStringList& columns,
                               bool representation) {
  checkBodyColumns(m_table, columns);
  QStringList quoted;
  for (const QString& c : columns) quoted << quoteIdentifier(c);
  const QString table = QStringLiteral("public.") + quoteIdentifier(m_table.name);
  // The whole body is one parameter, taken first, so later ones start at `$2`.
  const QString rows = param(QString::fromUtf8(rowsJson));
  QString dml;
  if (query.prefer.missingDefault) {
    // Row by row, so that a default such as a new id is worked out for each row that lacks the key.
    QStringList values;
    for (const QString& c : columns) {
      const QString value = QStringLiteral("_p.") + quoteIdentifier(c);
      const auto fallback = m_table.defaults.constFind(c);
      // `->` gives SQL null only when the key is missing; an explicit JSON null is a value, so it
      // is stored as null and does not trigger the default. A column without a default needs no
      // test.
      values << (fallback == m_table.defaults.constEnd()
                     ? value
                     : QStringLiteral("case when _e.v -> %1::text is null then %2 else %3 end")
                           .arg(param(c), *fallback, value));
    }
    // The ordinality keeps the rows in the order of the body. `null::` with the table's name
    // supplies the row type that the JSON is read into.
    dml = QStringLiteral(
              "insert into %1 as %2 (%3) select %4 from json_array_elements(%5::json) with ordinality _e(v, n) "
              "cross join lateral json_populate_record(null::%1, _e.v) _p order by _e.n")
              .arg(table, kRoot, quoted.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), rows);
  } else {
    // A key missing from a row is inserted as null. Body keys outside `columns` are ignored,
    // because only the listed columns are selected.
    dml = QStringLiteral("insert into %1 as %2 (%3) select %3 from json_populate_recordset(null::%1, %4::json)")
              .arg(table, kRoot, quoted.join(QStringLiteral(", ")), rows);
  }
  if (!query.prefer.resolution.isEmpty()) {
    const QStringList target = query.onConflict.isEmpty() ? m_table.primaryKey : query.onConflict;
    QStringList targetQuoted;
    // A conflict target takes bare names, so the alias and its dot are cut off after the check:
    // `_t0."id"` becomes `"id"`.
    for (const QString& c : target) targetQuoted << columnRef(m_table, kRoot, c).mid(kRoot.size() + 1);
    // Reached when the request names no conflict columns and the table has no primary key.
    if (targetQuoted.isEmpty())
      throw restError(
          400, QStringLiteral("42P10"),
          QStringLiteral("there is no unique or exclusion constraint matching the ON CONFLICT specification"));
    dml += QStringLiteral(" on conflict (%1) ").arg(targetQuoted.join(QStringLiteral(", ")));
    if (query.prefer.resolution == QLatin1String("ignore-duplicates")) {
      // Skipped rows are not returned by `returning`, so they are missing from the representation
      // and its count.
      dml += QStringLiteral("do nothing");
    } else {
      QStringList sets;
      // `excluded` is the row that was to be inserted. Only the columns sent are overwritten; the
      // others keep their stored values.
      for (const QString& q : quoted) sets << q + QStringLiteral(" = excluded.") + q;
      dml += QStringLiteral("do update set ") + sets.join(QStringLiteral(", "));
    }
  }
  return representation ? representationOf(dml, query) : dml;
}

QString RestSqlBuilder::update(const RestQuery& query, const QByteArray& rowJson, const QStringList& columns,
                               bool representation) {
  checkBodyColumns(m_table, columns);
  QStringList sets;
  // Only the keys in the body are assigned. The populated record has nulls for the rest, but they
  // are not used, so those columns stay as they are.
  for (const QString& c : columns) sets << quoteIdentifier(c) + QStringLiteral(" = _p.") + quoteIdentifier(c);
  const QString table = QStringLiteral("public.") + quoteIdentifier(m_table.name);
  const QString row = param(QString::fromUtf8(rowJson));  // numbered before the filters' parameters
  const QString filters = where(query.filters);
  const QString dml = QStringLiteral("update %1 as %2 set %3 from json_populate_record(null::%1, %4::json) _p%5")
                          .arg(table, kRoot, sets.join(QStringLiteral(", ")), row, filters);
  return representation ? representationOf(dml, query) : dml;
}

// The alias is needed because the filters refer to it. With a representation, the rows come back
// as they were before deletion.
QString RestSqlBuilder::remove(const RestQuery& query, bool representation) {
  const QString dml =
      QStringLiteral("delete from public.%1 as %2%3").arg(quoteIdentifier(m_table.name), kRoot, where(query.filters));
  return representation ? representationOf(dml, query) : dml;
}
