#include "data/database/method_notes.h"

#include "data/database/sqlite_connection.h"

namespace MethodNotes {

namespace {
const auto kRows = "target_table = 'vault_transactions' AND instr(json_data, ' - ') > 0";
}  // namespace

void addIndex(SqliteConnection& connection) {
  // It holds the rows' documents too, so that reading them is a pass over the index's few pages alone.
  connection.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON data_cache (id, record_id, json_data) WHERE %2;")
                      .arg(QLatin1String(kIndex), QLatin1String(kRows)));
}

QString notesQuery() {
  // Deleted is the JSON true alone, as everywhere in the cache; a document that is not JSON is passed over.
  return QStringLiteral(
             "SELECT json_extract(json_data, '$.notes') FROM data_cache INDEXED BY %1 WHERE %2 "
             "AND json_valid(json_data) AND json_type(json_data, '$.is_deleted') IS NOT 'true' "
             "AND json_type(json_data, '$.notes') = 'text' ORDER BY id;")
      .arg(QLatin1String(kIndex), QLatin1String(kRows));
}

}  // namespace MethodNotes
