/*
 * Turns the JSON of one change announcement into a RowChange; a missing or wrongly typed member
 * becomes an empty string or object, and no error is raised.
 */
#include "realtime/row_change.h"

RowChange RowChange::fromMap(const QJsonObject& map) {
  RowChange change;
  change.schema = map.value(QStringLiteral("schema")).toString();
  change.table = map.value(QStringLiteral("table")).toString();
  change.type = map.value(QStringLiteral("type")).toString();
  change.key = map.value(QStringLiteral("key")).toObject();
  change.oldKey = map.value(QStringLiteral("old_key")).toObject();
  change.store = map.value(QStringLiteral("store")).toString();
  change.commitTimestamp = map.value(QStringLiteral("commit_timestamp")).toString();
  return change;
}
