#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <list>
#include <utility>
#include <type_traits>

#include "app_export.h"
#include "data/database/sqlite_statement.h"

struct sqlite3;

// An open SQLite 3 connection (RAII). Not thread-safe: it lives on the database worker's thread (DatabaseWorker),
// and jobs receive it by reference. Every failure throws DatabaseError with SQLite's own message; a lock that another
// connection held past kBusyTimeoutMs throws DatabaseBusyError.
//
// Prepared statements are kept by their SQL text once their SqliteStatement is gone (reset, bindings cleared), so
// a statement that runs again, in the same job or a later one, is not compiled again. The least recently used
// ones are finalised beyond kCachedStatements, and all of them when the connection closes.
class APP_EXPORT SqliteConnection {
 public:
  static constexpr std::size_t kCachedStatements = 64;
  // How long a statement waits for a lock that another connection holds before it fails with DatabaseBusyError.
  static constexpr int kBusyTimeoutMs = 5000;

  enum class Access { ReadWrite, ReadOnly };

  // Opens the file read-write, creating it when absent; or, asked for, only to read it.
  explicit SqliteConnection(const QString& path, Access access = Access::ReadWrite);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  SqliteStatement prepare(const QString& sql);
  // Runs one or more statements without parameters, discarding any rows.
  void exec(const QString& sql);
  // One statement with bound parameters; returns the number of rows it changed.
  qint64 execute(const QString& sql, const QVariantList& params = {});
  QList<QVariantMap> select(const QString& sql, const QVariantList& params = {});
  // The first column of the first row, or an invalid QVariant when there is no row.
  QVariant scalar(const QString& sql, const QVariantList& params = {});
  qint64 lastInsertRowId() const;
  bool inTransaction() const;

  // Runs fn in a transaction (a savepoint when one is already open): committed when fn returns, rolled back
  // when it throws, and the exception passes on.
  template <typename F>
  std::invoke_result_t<F&> transaction(F&& fn);

  // Names of the tables that statements have written to since the last call (rolled-back writes included).
  QSet<QString> takeChangedTables();
  // Whether statements have written to the table since takeChangedTables was last called (on the worker: in this job).
  bool hasChanged(const QString& table) const { return m_changedTables.contains(table); }
  // The record tables a store kept in one SQLite table writes to (the record cache's business tables): its writer
  // notes each one it touched, and the worker announces them once the job is done.
  void noteRecordsChanged(const QString& recordTable) { m_changedRecordTables.insert(recordTable); }
  QSet<QString> takeChangedRecordTables() { return std::exchange(m_changedRecordTables, {}); }

  sqlite3* handle() const { return m_db; }
  // The file's path; empty for a database that lives in memory or in a temporary file.
  QString path() const;

 private:
  friend class SqliteStatement;
  class TransactionScope {
   public:
    explicit TransactionScope(SqliteConnection& connection);
    ~TransactionScope();
    void commit();

   private:
    SqliteConnection& m_connection;
    QString m_savepoint;
    bool m_done = false;
  };

  struct CachedStatement {
    QString sql;
    sqlite3_stmt* statement;
    QSet<QString> writtenTables;
  };

  [[noreturn]] void fail(int code) const;
  // Takes back a statement that is done with: kept for its SQL text, or finalised when the cache has one already.
  void recycle(QString sql, sqlite3_stmt* statement, QSet<QString> writtenTables);
  void noteStepped(const QSet<QString>& writtenTables) { m_changedTables.unite(writtenTables); }
  static int authorize(void* self, int action, const char* first, const char* second, const char*, const char*);

  sqlite3* m_db = nullptr;
  int m_savepointDepth = 0;
  QSet<QString> m_preparingWrites;
  QSet<QString> m_changedTables;
  QSet<QString> m_changedRecordTables;
  // Most recently used first; a statement in use is not here, so two users of one text never share it.
  std::list<CachedStatement> m_cachedStatements;
  QHash<QString, std::list<CachedStatement>::iterator> m_cachedBySql;
};

template <typename F>
std::invoke_result_t<F&> SqliteConnection::transaction(F&& fn) {
  TransactionScope scope(*this);
  if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
    fn();
    scope.commit();
  } else {
    auto result = fn();
    scope.commit();
    return result;
  }
}
