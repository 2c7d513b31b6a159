/*
 * Opens a SQLite database, runs SQL on it and turns error codes into exceptions. A statement is
 * compiled, or taken out of the cache, and its wrapper hands it back on destruction. During
 * compilation the authorizer callback collects the tables the statement writes; the wrapper
 * carries that set, and stepping it adds the names to the changed tables, which stay there until
 * they are taken. Transactions are scope objects that roll back unless they were committed, and
 * they nest through savepoints.
 */
#include "data/database/sqlite_connection.h"

#include <sqlite3.h>

#include <QDebug>

#include "core/errors.h"
#include "core/logging.h"

SqliteConnection::SqliteConnection(const QString& path, Access access) {
  const int mode = access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // NOMUTEX leaves out SQLite's own locking of the connection, so one thread at a time must be
  // kept by the callers.
  const int code = sqlite3_open_v2(path.toUtf8().constData(), &m_db, mode | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and must be closed. The
    // destructor does not run when a constructor throws, so that happens here.
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    throw DatabaseError(message);
  }
  sqlite3_extended_result_codes(m_db, 1);
  sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
  // Without this, a double-quoted name that matches no column silently becomes a text literal.
  sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  // SQLite keeps this pointer for its callbacks, so the object must stay at its address.
  sqlite3_set_authorizer(m_db, &SqliteConnection::authorize, this);
}

SqliteConnection::~SqliteConnection() {
  // Cached statements belong to the connection and are finalised before it closes.
  for (const CachedStatement& cached : m_cachedStatements) sqlite3_finalize(cached.statement);
  sqlite3_close_v2(m_db);
}

// Called while a statement is compiled: records which tables it writes, so that the worker can tell watchers.
int SqliteConnection::authorize(void* self, int action, const char* first, const char*, const char*, const char*) {
  // For these actions the first argument is the table name. Writes made by triggers are reported
  // as well; SQLite's own tables, such as sqlite_master, are left out.
  if ((action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) && first &&
      qstrncmp(first, "sqlite_", 7) != 0) {
    static_cast<SqliteConnection*>(self)->m_preparingWrites.insert(QString::fromUtf8(first));
  }
  return SQLITE_OK;
}

void SqliteConnection::fail(int code) const {
  const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
  // Extended codes keep the primary code in the low byte: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff is 5,
  // SQLITE_BUSY.
  const int primaryCode = code & 0xff;
  if (primaryCode == SQLITE_BUSY || primaryCode == SQLITE_LOCKED) throw DatabaseBusyError(message);
  throw DatabaseError(message);
}

// Compiles the first statement of the text only; several statements need exec.
SqliteStatement SqliteConnection::prepare(const QString& sql) {
  const auto cached = m_cachedBySql.constFind(sql);
  if (cached != m_cachedBySql.constEnd()) {
    // Moved out before the entry is erased. The list goes first, because its iterator is read from
    // the hash entry erased after it.
    CachedStatement entry = std::move(**cached);
    m_cachedStatements.erase(*cached);
    m_cachedBySql.erase(cached);
    return SqliteStatement(*this, entry.statement, std::move(entry.writtenTables), std::move(entry.sql));
  }
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt* statement = nullptr;
  // A failed compile, or SQLite recompiling a statement after a schema change, can leave names
  // behind that would be charged to this statement.
  m_preparingWrites.clear();
  const int code = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &statement, nullptr);
  if (code != SQLITE_OK) fail(code);
  // Blank text or a lone comment compiles without an error but gives no statement.
  if (!statement) throw DatabaseError(QStringLiteral("empty statement"));
  return SqliteStatement(*this, statement, std::exchange(m_preparingWrites, {}), sql);
}

void SqliteConnection::recycle(QString sql, sqlite3_stmt* statement, QSet<QString> writtenTables) {
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  // Happens when two statements with one text were in use together: the first one returned is
  // kept, the second finalised.
  if (m_cachedBySql.contains(sql)) {
    sqlite3_finalize(statement);
    return;
  }
  m_cachedStatements.push_front(CachedStatement{sql, statement, std::move(writtenTables)});
  m_cachedBySql.insert(sql, m_cachedStatements.begin());
  // The 65th entry pushes out the one at the back. Its hash key is read from that entry, so the
  // hash is cleared before the list.
  if (m_cachedStatements.size() > kCachedStatements) {
    m_cachedBySql.remove(m_cachedStatements.back().sql);
    sqlite3_finalize(m_cachedStatements.back().statement);
    m_cachedStatements.pop_back();
  }
}

void SqliteConnection::exec(const QString& sql) {
  const QByteArray utf8 = sql.toUtf8();
  const char* next = utf8.constData();
  const char* end = next + utf8.size();
  while (next < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    m_preparingWrites.clear();
    const int code = sqlite3_prepare_v2(m_db, next, int(end - next), &raw, &tail);
    if (code != SQLITE_OK) fail(code);
    next = tail;
    if (!raw) continue;  // white space or a comment
    // Has no cache key, so it is finalised at the end of each round. A statement is compiled only
    // after the one before it has run, so a text can create a table and then fill it. If a later
    // statement fails, the earlier ones are not undone here.
    SqliteStatement statement(*this, raw, std::exchange(m_preparingWrites, {}));
    while (statement.step()) {
    }
  }
}

qint64 SqliteConnection::execute(const QString& sql, const QVariantList& params) {
  return prepare(sql).bindAll(params).execute();
}

QList<QVariantMap> SqliteConnection::select(const QString& sql, const QVariantList& params) {
  SqliteStatement statement = prepare(sql);
  statement.bindAll(params);
  QList<QVariantMap> rows;
  while (statement.step()) rows.append(statement.row());
  return rows;
}

QVariant SqliteConnection::scalar(const QString& sql, const QVariantList& params) {
  SqliteStatement statement = prepare(sql);
  statement.bindAll(params);
  return statement.step() ? statement.value(0) : QVariant();
}

qint64 SqliteConnection::lastInsertRowId() const {
  return sqlite3_last_insert_rowid(m_db);
}

QString SqliteConnection::path() const {
  const char* file = sqlite3_db_filename(m_db, "main");
  return file ? QString::fromUtf8(file) : QString();
}

bool SqliteConnection::inTransaction() const {
  return sqlite3_get_autocommit(m_db) == 0;
}

QSet<QString> SqliteConnection::takeChangedTables() {
  return std::exchange(m_changedTables, {});
}

SqliteConnection::TransactionScope::TransactionScope(SqliteConnection& connection) : m_connection(connection) {
  // Inside an open transaction the first scope is nested_1 and one within it nested_2. The
  // outermost scope uses BEGIN IMMEDIATE, which takes the write lock at once, so waiting for
  // another writer happens here and not midway through the work.
  if (connection.inTransaction()) {
    m_savepoint = QStringLiteral("nested_%1").arg(++connection.m_savepointDepth);
    try {
      connection.execute(QStringLiteral("SAVEPOINT %1;").arg(m_savepoint));
    } catch (...) {
      // The destructor will not run after this throw, so the depth is put back here.
      --connection.m_savepointDepth;
      throw;
    }
  } else {
    connection.execute(QStringLiteral("BEGIN IMMEDIATE;"));
  }
}

void SqliteConnection::TransactionScope::commit() {
  m_connection.execute(m_savepoint.isEmpty() ? QStringLiteral("COMMIT;")
                                             : QStringLiteral("RELEASE SAVEPOINT %1;").arg(m_savepoint));
  // Set only after the statement succeeded: if COMMIT fails, the destructor still rolls back.
  m_done = true;
  if (!m_savepoint.isEmpty()) --m_connection.m_savepointDepth;
}

SqliteConnection::TransactionScope::~TransactionScope() {
  if (m_done) return;
  if (!m_savepoint.isEmpty()) --m_connection.m_savepointDepth;
  // SQLite may already have rolled back by itself (some errors end the transaction); then there is nothing to undo.
  if (!m_connection.inTransaction()) return;
  // An exception must not leave a destructor, least of all while another one is unwinding, so a
  // failure is only logged.
  try {
    if (m_savepoint.isEmpty()) {
      m_connection.execute(QStringLiteral("ROLLBACK;"));
    } else {
      // ROLLBACK TO undoes the changes but leaves the savepoint open, hence the RELEASE after it.
      m_connection.exec(QStringLiteral("ROLLBACK TO SAVEPOINT %1; RELEASE SAVEPOINT %1;").arg(m_savepoint));
    }
  } catch (const DatabaseError& error) {
    qCWarning(lcDb).noquote() << "[SqliteConnection]"
                              << "Rolling back a transaction failed:" << error.message();
  }
}
