/*
 * Answers column lists from a cache shared between threads and falls back to the PostgreSQL
 * catalog on the first request for a table.
 */
#include "realtime/table_columns.h"

#include <QJsonObject>

#include "core/pg_connection.h"

QJsonArray TableColumns::of(PgConnection& db, const QString& schema, const QString& table) {
  const QString name = schema + QLatin1Char('.') + table;
  {
    const std::lock_guard lock(m_mutex);
    const auto cached = m_columns.constFind(name);
    if (cached != m_columns.constEnd()) return *cached;
  }
  // Runs without the lock, so a slow query holds up no other thread; two threads may both read a
  // table and store it twice. Empty results are not cached, so a table created later is found.
  const PgResult r =
      db.exec(QStringLiteral("select a.attname, t.typname from pg_attribute a join pg_type t on t.oid = a.atttypid "
                             "join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace "
                             "where n.nspname = $1 and c.relname = $2 and a.attnum > 0 and not a.attisdropped "
                             "order by a.attnum"),
              {schema.toUtf8(), table.toUtf8()});
  QJsonArray columns;
  for (int i = 0; i < r.rows(); ++i)
    columns << QJsonObject{{QStringLiteral("name"), r.text(i, 0)}, {QStringLiteral("type"), r.text(i, 1)}};
  const std::lock_guard lock(m_mutex);
  if (!columns.isEmpty()) m_columns.insert(name, columns);
  return columns;
}
