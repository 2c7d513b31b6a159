#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"

// The columns of the store's twelve synced tables on the backend (backend/supabase/migrations), as far as a
// restore needs them: what kind of value each takes and whether it may be null. A restored document must fit them,
// or its upload is refused for good (22P02 for a text where a number belongs).
namespace BackendColumns {

enum class Kind { Text, Uuid, Number, Integer, Boolean, Time, List };  // a list: a JSON column

struct Column {
  Kind kind = Kind::Text;
  bool nullable = true;
};

// The backend's column of `table` named `key`; none for a key the backend does not have (the device-only fields).
APP_EXPORT std::optional<Column> of(const QString& table, const QString& key);
// Every column of the table, in the backend's order.
APP_EXPORT QStringList columnsOf(const QString& table);
// Whether the backend takes this value in the column: null where the column allows it, else a value of its kind
// (numbers also as their text, as the backend reads them).
APP_EXPORT bool takes(const Column& column, const QJsonValue& value);
// Whether every key of the document that the backend has takes its value.
APP_EXPORT bool fits(const QString& table, const QJsonObject& document);

}  // namespace BackendColumns
