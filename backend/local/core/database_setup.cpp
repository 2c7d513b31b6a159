/*
 * Builds the schema from SQL files in the program's resources, in a fixed order: the platform
 * shim, the other shims, then the migrations. Each script is looked up by version in a table
 * inside the database and skipped when found there, so running this again applies only what is
 * new.
 */
#include "core/database_setup.h"

#include <QDir>
#include <QFile>

#include "core/logging.h"
#include "core/pg_connection.h"

namespace {

QString readResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing resource " + path.toStdString());
  return QString::fromUtf8(file.readAll());
}

void applyOnce(PgConnection& db, const QString& version, const QString& name, const QString& sql) {
  const PgResult seen = db.exec(
      QStringLiteral("select 1 from supabase_migrations.schema_migrations where version = $1"), {version.toUtf8()});
  if (seen.rows() > 0) return;
  qCInfo(lcServerDb).noquote() << "[DatabaseSetup] applying" << name;
  // The script and its record commit together: a script that fails leaves no record and is tried
  // again on the next run.
  db.inTransaction([&] {
    db.execScript(sql);
    db.exec(QStringLiteral("insert into supabase_migrations.schema_migrations (version, name) values ($1, $2)"),
            {version.toUtf8(), name.toUtf8()});
  });
}

}  // namespace

void applyMigrations(PgConnection& db) {
  // The table of versions must exist before applyOnce() can query it.
  db.execScript(
      QStringLiteral("create schema if not exists supabase_migrations;"
                     "create table if not exists supabase_migrations.schema_migrations "
                     "(version text primary key, name text)"));
  applyOnce(db, QStringLiteral("0"), QStringLiteral("local platform shim"),
            readResource(QStringLiteral(":/shim/platform.sql")));
  // The other shims (realtime, storage) build on the platform's roles and come before the migrations that use them.
  const QDir shims(QStringLiteral(":/shim"));
  for (const QString& file : shims.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
    if (file != QLatin1String("platform.sql"))
      applyOnce(db, QStringLiteral("0-") + file.chopped(4), QStringLiteral("local %1 shim").arg(file.chopped(4)),
                readResource(shims.filePath(file)));
  }
  const QDir migrations(QStringLiteral(":/migrations"));
  // Sorting by name sets the order of application, so the version prefixes must sort in the order
  // the migrations depend on.
  for (const QString& file : migrations.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
    const QString base = file.chopped(4);
    // "0042_add_items.sql" gives version "0042" and name "add_items". Only the version decides
    // whether a file is applied, so two files must not share one. Without an underscore the whole
    // base name serves as both.
    const qsizetype cut = base.indexOf(QLatin1Char('_'));
    applyOnce(db, base.left(cut), base.mid(cut + 1), readResource(migrations.filePath(file)));
  }
}
