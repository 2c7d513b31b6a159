#pragma once

#include <QString>

#include "app_export.h"

class SqliteConnection;

// The vault rows that may name a sale's payment method: a sale's payment row has its notes "<method> - <sale id>".
// A partial index of data_cache holds just the rows whose document holds " - " (a few in a hundred), so that the
// repair of older sales' methods reads them alone instead of every row of the ledger.
namespace MethodNotes {

inline constexpr auto kIndex = "idx_data_cache_method_notes";

// Adds the index when the file lacks it.
APP_EXPORT void addIndex(SqliteConnection& connection);
// The notes of those rows that are live, in cache order, through the index: its condition is the index's own, written
// out rather than bound, since a bound value cannot show that a row is in a partial index.
APP_EXPORT QString notesQuery();

}  // namespace MethodNotes
