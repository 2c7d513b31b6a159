/*
 * Wraps a libpq connection and its results so that both are freed by their destructors and
 * failures arrive as PgError. Statements pass through check(), which either hands the raw result
 * to a PgResult or copies its error fields, frees it and throws. Only the rollback bypasses this,
 * because it runs while another error is being handled.
 */
#include "core/pg_connection.h"

#include <libpq-fe.h>

#include <vector>

#include "core/logging.h"

PgError::PgError(QString sqlState_, QString message_, QString detail_, QString hint_)
    : std::runtime_error(message_.toStdString()),
      sqlState(std::move(sqlState_)),
      message(std::move(message_)),
      detail(std::move(detail_)),
      hint(std::move(hint_)) {}

PgResult::PgResult(pg_result* result) : m_result(result) {}

PgResult::PgResult(PgResult&& other) noexcept : m_result(other.m_result) {
  other.m_result = nullptr;
}

PgResult::~PgResult() {
  if (m_result) PQclear(m_result);
}

int PgResult::rows() const {
  return PQntuples(m_result);
}

int PgResult::columns() const {
  return PQnfields(m_result);
}

bool PgResult::isNull(int row, int column) const {
  return PQgetisnull(m_result, row, column);
}

QString PgResult::text(int row, int column) const {
  return QString::fromUtf8(bytes(row, column));
}

// An SQL NULL also comes back as an empty array, so isNull() has to tell it from an empty value.
QByteArray PgResult::bytes(int row, int column) const {
  return QByteArray(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

PgConnection::PgConnection(const QString& connectionInfo) {
  m_conn = PQconnectdb(connectionInfo.toUtf8().constData());
  if (PQstatus(m_conn) != CONNECTION_OK) {
    const QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    // libpq hands out a connection object even when connecting fails, and the destructor does not
    // run after a throwing constructor, so it is freed here.
    PQfinish(m_conn);
    m_conn = nullptr;
    throw PgError(QStringLiteral("08006"), message, {}, {});
  }
  // Notices (such as a publication's note on wal_level) go to the debug log, not to stderr.
  PQsetNoticeProcessor(
      m_conn,
      [](void*, const char* text) {
        qCDebug(lcServerDb).noquote() << "[PgConnection]" << QString::fromUtf8(text).trimmed();
      },
      nullptr);
}

PgConnection::~PgConnection() {
  if (m_conn) PQfinish(m_conn);
}

PgResult PgConnection::exec(const QString& sql, const QList<PgParam>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const PgParam& p : params) {
    if (p && p->contains('\0'))
      throw PgError(QStringLiteral("22021"), QStringLiteral("invalid byte sequence for encoding \"UTF8\": 0x00"), {},
                    {});
    // These pointers borrow from params, which outlives the call. An empty optional becomes a null
    // pointer, which libpq sends as SQL NULL.
    values.push_back(p ? p->constData() : nullptr);
  }
  return check(
      PQexecParams(m_conn, sql.toUtf8().constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
}

void PgConnection::execScript(const QString& sql) {
  check(PQexec(m_conn, sql.toUtf8().constData()));
}

// Must not be nested: PostgreSQL only warns about an inner begin, and the inner commit would end
// the outer transaction.
void PgConnection::inTransaction(const std::function<void()>& work) {
  execScript(QStringLiteral("begin"));
  try {
    work();
    execScript(QStringLiteral("commit"));
  } catch (...) {
    rollbackQuietly();
    throw;
  }
}

void PgConnection::rollbackQuietly() {
  // An idle connection has nothing to roll back, for instance after a commit that failed and
  // already ended the transaction.
  if (PQtransactionStatus(m_conn) != PQTRANS_IDLE) PQclear(PQexec(m_conn, "rollback"));
}

void PgConnection::reopenIfLost() {
  if (PQstatus(m_conn) != CONNECTION_OK) PQreset(m_conn);
}

PgResult PgConnection::check(pg_result* result) {
  const auto status = PQresultStatus(result);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return PgResult(result);
  auto field = [result](int code) { return QString::fromUtf8(PQresultErrorField(result, code)); };
  QString state = field(PG_DIAG_SQLSTATE);
  QString message = field(PG_DIAG_MESSAGE_PRIMARY);
  // A null result means libpq has no server answer to read fields from, so the connection's own
  // message is used, with the same state as a failed connect.
  if (!result) {
    state = QStringLiteral("08006");
    message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
  }
  // Copies the fields out before PQclear frees the memory they point into.
  PgError error(state, message, field(PG_DIAG_MESSAGE_DETAIL), field(PG_DIAG_MESSAGE_HINT));
  PQclear(result);
  throw error;
}
