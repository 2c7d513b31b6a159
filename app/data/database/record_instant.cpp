/*
 * Adds an SQL function that turns a date text into milliseconds since the Unix epoch, and anything
 * it cannot parse into null. SQLite keeps such functions per connection, so registerFunction()
 * must run on each one before a query uses it.
 */
#include "data/database/record_instant.h"

#include <sqlite3.h>

#include <QString>

#include "core/errors.h"
#include "core/utils/date_time.h"
#include "data/database/sqlite_connection.h"

namespace RecordInstant {

namespace {

void recordInstant(sqlite3_context* context, int, sqlite3_value** arguments) {
  if (sqlite3_value_type(arguments[0]) != SQLITE_TEXT) {
    sqlite3_result_null(context);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
  // The byte count is asked for after sqlite3_value_text, so that it is the length of the UTF-8
  // form.
  const std::optional<DateTime> moment = DateTime::parse(QString::fromUtf8(text, sqlite3_value_bytes(arguments[0])));
  if (moment)
    sqlite3_result_int64(context, moment->millisecondsSinceEpoch());
  else
    sqlite3_result_null(context);
}

}  // namespace

void registerFunction(SqliteConnection& connection) {
  // Not deterministic for SQLite: a local time's instant follows the system's zone.
  const int code = sqlite3_create_function_v2(connection.handle(), "record_instant", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS,
                                              nullptr, &recordInstant, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) throw DatabaseError(QString::fromUtf8(sqlite3_errstr(code)));
}

}  // namespace RecordInstant
