#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

struct pg_conn;
struct pg_result;

// An error reported by PostgreSQL, with its SQLSTATE and the fields the REST layer passes on.
class PgError : public std::runtime_error {
 public:
  PgError(QString sqlState, QString message, QString detail, QString hint);
  QString sqlState;
  QString message;
  QString detail;
  QString hint;
};

class PgResult {
 public:
  explicit PgResult(pg_result* result);
  PgResult(PgResult&& other) noexcept;
  PgResult& operator=(PgResult&&) = delete;
  PgResult(const PgResult&) = delete;
  ~PgResult();

  int rows() const;
  int columns() const;
  bool isNull(int row, int column) const;
  QString text(int row, int column) const;
  QByteArray bytes(int row, int column) const;

 private:
  pg_result* m_result;
};

using PgParam = std::optional<QByteArray>;

// One libpq connection. Every value travels as a bound parameter in text form; a value with a NUL byte, which
// libpq would silently cut there, is refused as PostgreSQL refuses such a byte (22021).
class PgConnection {
 public:
  explicit PgConnection(const QString& connectionInfo);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  PgResult exec(const QString& sql, const QList<PgParam>& params = {});
  // Several statements without parameters, as in a migration file.
  void execScript(const QString& sql);
  // Runs `work` in one transaction: committed when it returns, rolled back when it throws.
  void inTransaction(const std::function<void()>& work);
  // Leaves a failed transaction so the connection can serve the next request.
  void rollbackQuietly();
  // Connects again after the database went away (a restart), so the next request finds it working.
  void reopenIfLost();

 private:
  PgResult check(pg_result* result);
  pg_conn* m_conn = nullptr;
};
