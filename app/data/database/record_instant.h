#pragma once

#include "app_export.h"

class SqliteConnection;

// The SQL function record_instant(text): the instant a stored time stands for, in milliseconds since the epoch (a
// time without a zone is a local time, as DateTime::parse reads it), or null for anything that is not such a time.
// A query compares it with a period's bounds, so a day is decided in local time whatever zone the text was written
// in. It exists on the connections the application opens, never in the schema: other programs can read the file.
namespace RecordInstant {

APP_EXPORT void registerFunction(SqliteConnection& connection);

}  // namespace RecordInstant
