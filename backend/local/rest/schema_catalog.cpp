/*
 * Reads the names of the public schema from PostgreSQL's system catalogues and keeps them in
 * memory for lookup. Each of three queries has the database build one JSON document, which is then
 * unpacked into table, foreign key or function records. A load replaces the previous contents, so
 * it must run before the first lookup and again before a schema change becomes visible. Lookups
 * touch only the in-memory containers.
 */
#include "rest/schema_catalog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/pg_connection.h"

namespace {

// The queries passed here aggregate without a group by, so they return exactly one row with one
// field. Their coalesce to '[]' covers the case of no matches, where json_agg gives null.
QJsonArray queryJson(PgConnection& db, const char* sql) {
  const PgResult r = db.exec(QString::fromUtf8(sql));
  return QJsonDocument::fromJson(r.bytes(0, 0)).array();
}

// A JSON null becomes an empty list, which is how a view or a table without a primary key gets an
// empty primaryKey.
QStringList strings(const QJsonValue& value) {
  QStringList out;
  for (const QJsonValue& v : value.toArray()) out << v.toString();
  return out;
}

}  // namespace

void SchemaCatalog::load(PgConnection& db) {
  // Without the clearing, a second load would append every foreign key and function overload
  // again.
  m_tables.clear();
  m_foreignKeys.clear();
  m_functions.clear();

  // System columns have attnum below 1, and dropped columns stay in pg_attribute, so both are
  // filtered out. Generated columns keep their expression in pg_attrdef too; attgenerated = ''
  // keeps them out of the defaults. An integer column with default 0 yields "(0)::integer".
  const QJsonArray tables = queryJson(db, R"(
        select coalesce(json_agg(json_build_object(
                 'name', c.relname,
                 'columns', (select json_agg(a.attname order by a.attnum) from pg_attribute a
                             where a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped),
                 'pk', (select json_agg(a.attname order by k.ord)
                        from pg_constraint con
                        cross join unnest(con.conkey) with ordinality k(attnum, ord)
                        join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.attnum
                        where con.conrelid = c.oid and con.contype = 'p'),
                 'defaults', (select json_object_agg(a.attname, '(' || pg_get_expr(d.adbin, d.adrelid) || ')::'
                                                                || format_type(a.atttypid, a.atttypmod))
                              from pg_attrdef d
                              join pg_attribute a on a.attrelid = d.adrelid and a.attnum = d.adnum
                              where d.adrelid = c.oid and not a.attisdropped and a.attgenerated = ''))), '[]')
        from pg_class c join pg_namespace n on n.oid = c.relnamespace
        where n.nspname = 'public' and c.relkind in ('r', 'v', 'p', 'm', 'f'))");
  for (const QJsonValue& v : tables) {
    const QJsonObject o = v.toObject();
    TableInfo t{o.value(QStringLiteral("name")).toString(), strings(o.value(QStringLiteral("columns"))),
                strings(o.value(QStringLiteral("pk")))};
    const QJsonObject defaults = o.value(QStringLiteral("defaults")).toObject();
    for (auto it = defaults.begin(); it != defaults.end(); ++it) t.defaults.insert(it.key(), it.value().toString());
    m_tables.insert(t.name, t);
  }

  // The two column lists pair up by position: a key (a, b) referencing (y, x) gives [a, b] and [y,
  // x]. Ordering by anything but the ordinality would break the pairs.
  const QJsonArray keys = queryJson(db, R"(
        select coalesce(json_agg(json_build_object(
                 'name', con.conname, 'table', c.relname, 'ref', r.relname,
                 'columns', (select json_agg(a.attname order by k.ord) from unnest(con.conkey) with ordinality k(attnum, ord)
                             join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.attnum),
                 'refColumns', (select json_agg(a.attname order by k.ord)
                                from unnest(con.confkey) with ordinality k(attnum, ord)
                                join pg_attribute a on a.attrelid = con.confrelid and a.attnum = k.attnum))), '[]')
        from pg_constraint con
        join pg_class c on c.oid = con.conrelid join pg_namespace n on n.oid = c.relnamespace
        join pg_class r on r.oid = con.confrelid join pg_namespace rn on rn.oid = r.relnamespace
        where con.contype = 'f' and n.nspname = 'public' and rn.nspname = 'public')");
  for (const QJsonValue& v : keys) {
    const QJsonObject o = v.toObject();
    m_foreignKeys.append(
        ForeignKey{o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("table")).toString(),
                   strings(o.value(QStringLiteral("columns"))), o.value(QStringLiteral("ref")).toString(),
                   strings(o.value(QStringLiteral("refColumns")))});
  }

  // Functions with plain input arguments only; trigger functions are not callable over the API.
  const QJsonArray functions = queryJson(db, R"(
        select coalesce(json_agg(json_build_object(
                 'name', p.proname,
                 'args', coalesce((select json_agg(json_build_object('name', coalesce(p.proargnames[i], ''),
                                                                     'type', format_type(p.proargtypes[i - 1], null))
                                                   order by i)
                                   from generate_series(1, p.pronargs) i), '[]'),
                 'defaults', p.pronargdefaults,
                 'returns', format_type(p.prorettype, null),
                 'set', p.proretset)), '[]')
        from pg_proc p join pg_namespace n on n.oid = p.pronamespace
        where n.nspname = 'public' and p.prokind = 'f' and p.proargmodes is null
          and p.prorettype <> 'trigger'::regtype)");
  // In the query proargtypes counts from 0 but proargnames from 1, hence i - 1. An unnamed
  // argument gets an empty name.
  for (const QJsonValue& v : functions) {
    const QJsonObject o = v.toObject();
    FunctionInfo f;
    f.name = o.value(QStringLiteral("name")).toString();
    for (const QJsonValue& a : o.value(QStringLiteral("args")).toArray())
      f.args.append(FunctionArg{a[QStringLiteral("name")].toString(), a[QStringLiteral("type")].toString()});
    f.defaults = o.value(QStringLiteral("defaults")).toInt();
    f.returnType = o.value(QStringLiteral("returns")).toString();
    f.returnsSet = o.value(QStringLiteral("set")).toBool();
    // Overloads share a name, and the multi-hash keeps them all.
    m_functions.insert(f.name, f);
  }
}

// Null means the name is unknown. The pointer refers into m_tables, so it must not be kept across
// a load.
const TableInfo* SchemaCatalog::table(const QString& name) const {
  const auto it = m_tables.constFind(name);
  return it == m_tables.constEnd() ? nullptr : &it.value();
}
