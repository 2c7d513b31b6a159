/*
 * Converts rows of the two tables to structs and writes partial rows back. Each write takes the
 * same path: fieldsOf() lists a companion's columns, check() refuses bad values, the SQL names
 * just the fields that hold a value, and bindPresent() binds those. Since the SQL and the binding
 * walk the same list in the same order, placeholders and values match. Reading relies on position
 * instead: selectColumns() and fromRow() must agree on the order.
 */
#include "data/database/live_tables.h"

#include <QHash>
#include <QStringList>

#include "core/errors.h"
#include "data/database/sqlite_connection.h"

namespace {

// The column goes into the SQL, while the name appears in errors and in toString(). A value of
// nullopt means the field was left out, which is not the same as a value that is present but null.
struct Field {
  QString column;
  QString name;
  std::optional<QVariant> value;
  bool requiredOnInsert;
};

// A null QString inside the optional stays present here, so that check() can refuse it rather than
// take it for an absent field.
template <typename T>
std::optional<QVariant> present(const std::optional<T>& value) {
  return value ? std::optional<QVariant>(QVariant::fromValue(*value)) : std::nullopt;
}

// All four must stay required: insertDataCacheRows() compiles its SQL from the first row alone,
// and a row with fewer fields would no longer fit it.
QList<Field> fieldsOf(const DataCacheCompanion& row) {
  return {{"target_table", "targetTable", present(row.targetTable), true},
          {"record_id", "recordId", present(row.recordId), true},
          {"json_data", "jsonData", present(row.jsonData), true},
          {"cached_at", "cachedAt", present(row.cachedAt), true}};
}

// The last two may be left out of an insert. The last_error column has no entry, so the writes
// below do not set it.
QList<Field> fieldsOf(const SyncQueueCompanion& row) {
  return {{"target_table", "targetTable", present(row.targetTable), true},
          {"operation", "operation", present(row.operation), true},
          {"record_id", "recordId", present(row.recordId), true},
          {"payload", "payload", present(row.payload), true},
          {"created_at", "createdAt", present(row.createdAt), true},
          {"retry_count", "retryCount", present(row.retryCount), false},
          {"is_synced", "isSynced", present(row.isSynced), false}};
}

// A QVariant that holds a null QString or an invalid QDateTime still counts as valid itself, hence
// the separate cases. An empty but non-null text is accepted.
bool acceptable(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString:
      return !value.toString().isNull();
    case QMetaType::QDateTime:
      return value.toDateTime().isValid();
    default:
      return value.isValid();
  }
}

// Stops at the first bad field. A companion with only retryCount = 2 passes as an update, but as
// an insert it throws "sync_queue: targetTable is required".
void check(const QString& table, const QList<Field>& fields, bool forInsert) {
  for (const Field& field : fields) {
    if (!field.value) {
      if (forInsert && field.requiredOnInsert) {
        throw InvalidRowError(QStringLiteral("%1: %2 is required").arg(table, field.name), field.name);
      }
    } else if (!acceptable(*field.value)) {
      throw InvalidRowError(QStringLiteral("%1: %2 must not be null").arg(table, field.name), field.name);
    }
  }
}

QString insertSql(const QString& table, const QList<Field>& fields, OnConflict onConflict) {
  QStringList columns;
  QStringList marks;
  for (const Field& field : fields) {
    // An absent column is left out of the statement rather than given NULL, because SQLite applies
    // a default only to columns that are not named.
    if (!field.value) continue;
    columns << field.column;
    marks << QStringLiteral("?");
  }
  return QStringLiteral("INSERT %1INTO %2 (%3) VALUES (%4);")
      .arg(onConflict == OnConflict::Replace ? QStringLiteral("OR REPLACE ") : QString(), table,
           columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

void bindPresent(SqliteStatement& statement, const QList<Field>& fields) {
  int index = 0;
  for (const Field& field : fields) {
    // SQLite numbers placeholders from 1, and the index grows for present fields only: with just
    // retryCount and isSynced set, they bind at 1 and 2 although they stand sixth and seventh in
    // the list.
    if (field.value) statement.bind(++index, *field.value);
  }
}

QString textOf(const std::optional<QVariant>& value) {
  if (!value) return QStringLiteral("absent");
  if (value->typeId() == QMetaType::QDateTime) return value->toDateTime().toString(Qt::ISODate);
  return value->toString();
}

QString describeTexts(const QString& className, const QList<QPair<QString, QString>>& fields) {
  QStringList parts;
  for (const auto& [name, value] : fields) parts << name + QStringLiteral(": ") + value;
  return className + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

QString describe(const QString& className, const QList<Field>& fields) {
  QList<QPair<QString, QString>> texts;
  for (const Field& field : fields) texts.append({field.name, textOf(field.value)});
  return describeTexts(className, texts);
}

QDateTime fromSeconds(qint64 seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds);
}

}  // namespace

QString DataCacheData::selectColumns() {
  // A column added or moved here must change its index in fromRow() too.
  return QStringLiteral("id, target_table, record_id, json_data, cached_at");
}

DataCacheData DataCacheData::fromRow(const SqliteStatement& statement) {
  return {statement.int64(0), statement.text(1), statement.text(2), statement.text(3), fromSeconds(statement.int64(4))};
}

QString DataCacheData::toString() const {
  return describeTexts(QStringLiteral("DataCacheData"), {{"id", QString::number(id)},
                                                         {"targetTable", targetTable},
                                                         {"recordId", recordId},
                                                         {"jsonData", jsonData},
                                                         {"cachedAt", cachedAt.toString(Qt::ISODate)}});
}

// Takes in the same fields as the defaulted ==, so equal rows hash alike.
size_t qHash(const DataCacheData& row, size_t seed) {
  return qHashMulti(seed, row.id, row.targetTable, row.recordId, row.jsonData, row.cachedAt);
}

QString SyncQueueData::selectColumns() {
  return QStringLiteral(
      "id, target_table, operation, record_id, payload, created_at, retry_count, is_synced, last_error");
}

SyncQueueData SyncQueueData::fromRow(const SqliteStatement& statement) {
  return {statement.int64(0), statement.text(1),       statement.text(2),
          statement.text(3),  statement.text(4),       fromSeconds(statement.int64(5)),
          statement.int64(6), statement.int64(7) != 0, statement.text(8)};
}

QString SyncQueueData::toString() const {
  return describeTexts(QStringLiteral("SyncQueueData"), {{"id", QString::number(id)},
                                                         {"targetTable", targetTable},
                                                         {"operation", operation},
                                                         {"recordId", recordId},
                                                         {"payload", payload},
                                                         {"createdAt", createdAt.toString(Qt::ISODate)},
                                                         {"retryCount", QString::number(retryCount)},
                                                         {"isSynced", isSynced ? "true" : "false"},
                                                         {"lastError", lastError}});
}

size_t qHash(const SyncQueueData& row, size_t seed) {
  return qHashMulti(seed, row.id, row.targetTable, row.operation, row.recordId, row.payload, row.createdAt,
                    row.retryCount, row.isSynced, row.lastError);
}

QString DataCacheCompanion::toString() const {
  return describe(QStringLiteral("DataCacheCompanion"), fieldsOf(*this));
}

QString SyncQueueCompanion::toString() const {
  return describe(QStringLiteral("SyncQueueCompanion"), fieldsOf(*this));
}

qint64 insertDataCache(SqliteConnection& connection, const DataCacheCompanion& row, OnConflict onConflict) {
  const QList<Field> fields = fieldsOf(row);
  check(QStringLiteral("data_cache"), fields, true);
  SqliteStatement statement = connection.prepare(insertSql(QStringLiteral("data_cache"), fields, onConflict));
  bindPresent(statement, fields);
  statement.execute();
  // The id belongs to the connection's latest insert, so no other insert may come between the
  // execution and this call.
  return connection.lastInsertRowId();
}

void insertDataCacheRows(SqliteConnection& connection, const QList<DataCacheCompanion>& rows, OnConflict onConflict) {
  // Besides saving an empty transaction, this protects rows.first() below, which needs at least
  // one row.
  if (rows.isEmpty()) return;
  for (const DataCacheCompanion& row : rows) check(QStringLiteral("data_cache"), fieldsOf(row), true);
  // If a later row breaks the unique key under OnConflict::Abort, the exception leaves the
  // function passed here and the rows already inserted are rolled back.
  connection.transaction([&] {
    // Every checked row has all its columns present, so one statement serves them all.
    SqliteStatement statement =
        connection.prepare(insertSql(QStringLiteral("data_cache"), fieldsOf(rows.first()), onConflict));
    for (const DataCacheCompanion& row : rows) {
      // SQLite takes no new bindings on a statement that has been stepped until it is reset; on
      // the first pass this has nothing to undo.
      statement.reset();
      bindPresent(statement, fieldsOf(row));
      statement.execute();
    }
  });
}

qint64 insertSyncQueue(SqliteConnection& connection, const SyncQueueCompanion& row) {
  const QList<Field> fields = fieldsOf(row);
  check(QStringLiteral("sync_queue"), fields, true);
  SqliteStatement statement = connection.prepare(insertSql(QStringLiteral("sync_queue"), fields, OnConflict::Abort));
  bindPresent(statement, fields);
  statement.execute();
  return connection.lastInsertRowId();
}

// Setting retryCount to 2 where "id = ?" with the parameter 7 gives "UPDATE sync_queue SET
// retry_count = ? WHERE id = ?;", with 2 bound at 1 and 7 at 2. The condition goes into the SQL as
// it stands.
qint64 updateSyncQueue(SqliteConnection& connection, const SyncQueueCompanion& values, const QString& where,
                       const QVariantList& whereParams) {
  const QList<Field> fields = fieldsOf(values);
  check(QStringLiteral("sync_queue"), fields, false);
  QStringList assignments;
  for (const Field& field : fields) {
    if (field.value) assignments << field.column + QStringLiteral(" = ?");
  }
  // An UPDATE with nothing after SET is a syntax error, so this case must end before the statement
  // is compiled.
  if (assignments.isEmpty()) return 0;
  SqliteStatement statement = connection.prepare(
      QStringLiteral("UPDATE sync_queue SET %1 WHERE %2;").arg(assignments.join(QStringLiteral(", ")), where));
  bindPresent(statement, fields);
  // The condition's placeholders are numbered on from those of the SET list: after two assignments
  // its first parameter binds at 2 + 0 + 1 = 3.
  for (int i = 0; i < whereParams.size(); ++i) statement.bind(int(assignments.size()) + i + 1, whereParams.at(i));
  return statement.execute();
}
