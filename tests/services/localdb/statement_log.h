/*
 * Hooks SQLite's trace callback on the service's connection while the object lives, so a test can
 * make service calls and then count the SQL they started.
 */
#pragma once

#include <sqlite3.h>

#include <QList>
#include <QString>
#include <mutex>

#include "await_task.h"
#include "data/database/sqlite_connection.h"
#include "services/localdb/local_db_service.h"

// Records every statement the service's connection starts, with the number of parameters it binds.
class StatementLog {
 public:
  struct Statement {
    QString sql;
    int parameters;
  };

  // A connection holds one trace callback, so a second log on the same service would replace this
  // one.
  explicit StatementLog(LocalDbService& service) : m_service(service) {
    awaitTask(service.database().run([this](SqliteConnection& connection) {
      sqlite3_trace_v2(connection.handle(), SQLITE_TRACE_STMT, &StatementLog::onStatement, this);
    }));
  }
  // SQLite keeps a raw pointer to this object, so the trace is removed before the members go; the
  // service must outlive the log.
  ~StatementLog() {
    awaitTask(m_service.database().run(
        [](SqliteConnection& connection) { sqlite3_trace_v2(connection.handle(), 0, nullptr, nullptr); }));
  }

  // The statements whose text starts with `prefix`.
  QList<Statement> matching(const QString& prefix) {
    std::lock_guard lock(m_mutex);
    QList<Statement> found;
    for (const Statement& statement : m_statements) {
      if (statement.sql.startsWith(prefix)) found.append(statement);
    }
    return found;
  }

 private:
  static int onStatement(unsigned, void* self, void* statement, void* sql) {
    auto* log = static_cast<StatementLog*>(self);
    std::lock_guard lock(log->m_mutex);
    // The text is copied because SQLite owns it; `VALUES (?, ?)` logs 2 parameters.
    log->m_statements.append({QString::fromUtf8(static_cast<const char*>(sql)),
                              sqlite3_bind_parameter_count(static_cast<sqlite3_stmt*>(statement))});
    return 0;
  }

  LocalDbService& m_service;
  std::mutex m_mutex;
  QList<Statement> m_statements;
};
