/*
 * Wraps one compiled statement: values are bound to its parameters, it is stepped row by row, and
 * columns are read as Qt types. Column reads are valid only while a row is ready, that is, after a
 * step that returned true. Each step also reports the statement's written tables to the
 * connection, and failures go through the connection, which picks the exception. On destruction
 * the statement returns to the connection's cache or is finalised, so the connection must outlive
 * it.
 */
#include "data/database/sqlite_statement.h"

#include <sqlite3.h>

#include <QDateTime>

#include "core/errors.h"
#include "data/database/sqlite_connection.h"

SqliteStatement::SqliteStatement(SqliteConnection& connection, sqlite3_stmt* statement, QSet<QString> writtenTables,
                                 QString cacheKey)
    : m_connection(&connection),
      m_statement(statement),
      m_writtenTables(std::move(writtenTables)),
      m_cacheKey(std::move(cacheKey)) {}

// Leaves the other object with a null statement, which its destructor skips; otherwise the
// statement would be given back twice.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_connection(other.m_connection),
      m_statement(std::exchange(other.m_statement, nullptr)),
      m_writtenTables(std::move(other.m_writtenTables)),
      m_cacheKey(std::move(other.m_cacheKey)) {}

SqliteStatement::~SqliteStatement() {
  if (!m_statement) return;
  // The key is the SQL text that prepare passes on. Statements from exec have none and end here.
  if (m_cacheKey.isEmpty()) {
    sqlite3_finalize(m_statement);
  } else {
    m_connection->recycle(std::move(m_cacheKey), m_statement, std::move(m_writtenTables));
  }
}

SqliteStatement& SqliteStatement::bind(int index, const QVariant& value) {
  int code = SQLITE_OK;
  if (value.isNull()) {
    code = sqlite3_bind_null(m_statement, index);
  } else {
    switch (value.typeId()) {
      case QMetaType::Bool:
        code = sqlite3_bind_int64(m_statement, index, value.toBool() ? 1 : 0);
        break;
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::Long:
      case QMetaType::LongLong:
      case QMetaType::Short:
      case QMetaType::UShort:
        code = sqlite3_bind_int64(m_statement, index, value.toLongLong());
        break;
      case QMetaType::ULongLong:
      case QMetaType::ULong: {
        bool fits = false;
        const qint64 number = value.toLongLong(&fits);
        if (!fits) throw DatabaseError(QStringLiteral("Parameter %1 is too large for an INTEGER").arg(index));
        code = sqlite3_bind_int64(m_statement, index, number);
        break;
      }
      case QMetaType::Double:
      case QMetaType::Float:
        code = sqlite3_bind_double(m_statement, index, value.toDouble());
        break;
      case QMetaType::QString: {
        const QByteArray utf8 = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because utf8 is
        // gone when this case ends.
        code = sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
      }
      case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        code = sqlite3_bind_blob(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
      }
      case QMetaType::QDateTime:
        code = sqlite3_bind_int64(m_statement, index, value.toDateTime().toSecsSinceEpoch());
        break;
      // Types not listed are refused instead of being turned into text: a QDate, for example, must
      // be converted by the caller.
      default:
        throw DatabaseError(
            QStringLiteral("Parameter %1 has an unsupported type %2").arg(index).arg(value.metaType().name()));
    }
  }
  // One check for the bind calls above; an index the statement does not have also ends up here.
  if (code != SQLITE_OK) m_connection->fail(code);
  return *this;
}

SqliteStatement& SqliteStatement::bindText(int index, const QByteArray& utf8) {
  const int code = sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
  if (code != SQLITE_OK) m_connection->fail(code);
  return *this;
}

SqliteStatement& SqliteStatement::bindAll(const QVariantList& values) {
  // List positions start at 0 and parameters at 1, so three values fill parameters 1 to 3. One
  // value too many throws; parameters left without a value in a fresh statement are NULL.
  for (int i = 0; i < values.size(); ++i) bind(i + 1, values.at(i));
  return *this;
}

bool SqliteStatement::step() {
  const int code = sqlite3_step(m_statement);
  // Noted before the result is checked, so a step that fails still marks its tables as changed,
  // while a statement that is never stepped marks none.
  m_connection->noteStepped(m_writtenTables);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // sqlite3_errmsg still describes this statement's failure until the statement is reset.
  m_connection->fail(code);
}

qint64 SqliteStatement::execute() {
  while (step()) {
  }
  // SQLite reports the count of the latest INSERT, UPDATE or DELETE, without rows changed by
  // triggers. After another kind of statement, such as BEGIN, the number is still that of an
  // earlier one.
  return sqlite3_changes64(m_connection->handle());
}

void SqliteStatement::reset() {
  sqlite3_reset(m_statement);
  // sqlite3_reset keeps the bindings, so they are cleared separately; parameters not bound again
  // are then NULL.
  sqlite3_clear_bindings(m_statement);
}

int SqliteStatement::columnCount() const {
  return sqlite3_column_count(m_statement);
}

QString SqliteStatement::columnName(int column) const {
  return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

bool SqliteStatement::isNull(int column) const {
  return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

// NULL reads as 0 here and as 0.0 in real, so use isNull where the difference matters.
qint64 SqliteStatement::int64(int column) const {
  return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::real(int column) const {
  return sqlite3_column_double(m_statement, column);
}

QByteArray SqliteStatement::utf8(int column) const {
  // The text is fetched before its length, because the fetch may convert the value and
  // sqlite3_column_bytes then measures the converted form. NULL gives a null pointer and length 0,
  // so an empty array.
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
  return QByteArray(data, sqlite3_column_bytes(m_statement, column));
}

QByteArrayView SqliteStatement::utf8View(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
  return QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
}

QString SqliteStatement::text(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
  return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
}

QVariant SqliteStatement::value(int column) const {
  // Decides by the type stored in this row, not the column's declared type, so one column can give
  // different QVariant types in different rows.
  switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
      return int64(column);
    case SQLITE_FLOAT:
      return real(column);
    case SQLITE_TEXT:
      return text(column);
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
      // Copies the blob, so the value outlives the next step.
      return QByteArray(data, sqlite3_column_bytes(m_statement, column));
    }
    default:
      return {};
  }
}

QVariantMap SqliteStatement::row() const {
  QVariantMap values;
  // Keyed by column name: when two columns share a name, the later one replaces the earlier, so
  // joins need aliases. The map is sorted by name, not in SELECT order.
  for (int i = 0; i < columnCount(); ++i) values.insert(columnName(i), value(i));
  return values;
}
