#pragma once

#include <sqlite3.h>

#include <QCoroTask>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include "services/local_db_service.h"

// A LocalDbService over a fresh file in a temporary folder.
struct LocalDbFixture {
  QTemporaryDir folder;
  std::unique_ptr<LocalDbService> service;

  LocalDbFixture() {
    service = std::make_unique<LocalDbService>(folder.filePath(QStringLiteral("zelmora.db.sqlite")));
    service->init();
  }

  QString path() const { return service->database().filePath(); }

  // Awaits a task from the test's synchronous code and passes its exception on. (QCoro::waitFor alone never
  // returns when the task throws.)
  template <typename T>
  static T wait(QCoro::Task<T>&& task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
      QCoro::waitFor(capture(std::move(task), static_cast<std::optional<int>*>(nullptr), &error));
      if (error) std::rethrow_exception(error);
    } else {
      std::optional<T> result;
      QCoro::waitFor(capture(std::move(task), &result, &error));
      if (error) std::rethrow_exception(error);
      return std::move(*result);
    }
  }

 private:
  template <typename T, typename R>
  static QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<R>* result, std::exception_ptr* error) {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await task;
      } else {
        result->emplace(co_await task);
      }
    } catch (...) {
      *error = std::current_exception();
    }
  }
};

inline QJsonObject record(const QString& id, QJsonObject fields = {}) {
  fields.insert(QStringLiteral("id"), id);
  return fields;
}

// Reads through a connection of its own, so what it sees is what the file holds.
inline qint64 countInFile(const QString& path, const QString& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  qint64 count = -1;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    count = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return count;
}

// Records every statement the service's connection starts, with the number of parameters it binds.
class StatementLog {
 public:
  struct Statement {
    QString sql;
    int parameters;
  };

  explicit StatementLog(LocalDbService& service) : m_service(service) {
    QCoro::waitFor(service.database().run([this](SqliteConnection& connection) {
      sqlite3_trace_v2(connection.handle(), SQLITE_TRACE_STMT, &StatementLog::onStatement, this);
    }));
  }
  ~StatementLog() {
    QCoro::waitFor(m_service.database().run(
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
    log->m_statements.append({QString::fromUtf8(static_cast<const char*>(sql)),
                              sqlite3_bind_parameter_count(static_cast<sqlite3_stmt*>(statement))});
    return 0;
  }

  LocalDbService& m_service;
  std::mutex m_mutex;
  QList<Statement> m_statements;
};
