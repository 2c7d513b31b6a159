#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "data/models/stored_fields.h"

// The rules by which every record reads its fields from its map and writes them back. "Absent" is a missing key
// or JSON null. The strict rules throw DataFormatError when a present value is of the wrong kind; the lenient ones
// never do. Each rule reads a stored document's fields (StoredFields) exactly as it reads the map of the same text, so
// that a record's one reader serves both.
namespace RecordMap {

APP_EXPORT bool isAbsent(const QJsonValue& value);
APP_EXPORT bool isAbsent(const StoredValue& value);
APP_EXPORT bool isPresent(const QJsonObject& map, const char* key);
APP_EXPORT bool isPresent(const StoredFields& map, const char* key);
// The map a present value holds; none when absent. Throws when the value is of another kind.
APP_EXPORT std::optional<QJsonObject> strictObject(const QJsonObject& map, const char* key);
APP_EXPORT std::optional<StoredFields> strictObject(const StoredFields& map, const char* key);
// The map a value holds, none for any other kind.
APP_EXPORT std::optional<QJsonObject> object(const QJsonObject& map, const char* key);
APP_EXPORT std::optional<StoredFields> object(const StoredFields& map, const char* key);

// The list a value holds; empty for any other kind.
APP_EXPORT QJsonArray list(const QJsonObject& map, const char* key);
APP_EXPORT QJsonArray list(const StoredFields& map, const char* key);

// Text form of any value (the number 12 reads "12").
APP_EXPORT std::optional<QString> text(const QJsonObject& map, const char* key);
APP_EXPORT std::optional<QString> text(const StoredFields& map, const char* key);
APP_EXPORT QString text(const QJsonObject& map, const char* key, const QString& fallback);
APP_EXPORT QString text(const StoredFields& map, const char* key, const QString& fallback);
// Only a JSON text is accepted.
APP_EXPORT std::optional<QString> strictText(const QJsonObject& map, const char* key);
APP_EXPORT std::optional<QString> strictText(const StoredFields& map, const char* key);
APP_EXPORT QString strictText(const QJsonObject& map, const char* key, const QString& fallback);
APP_EXPORT QString strictText(const StoredFields& map, const char* key, const QString& fallback);
// The value itself must be a text when present, e.g. a name inside an embedded row.
APP_EXPORT std::optional<QString> strictText(const QJsonValue& value, const char* key);

// parseNum of the value; 0 when absent or unreadable.
APP_EXPORT double amount(const QJsonObject& map, const char* key);
APP_EXPORT double amount(const StoredFields& map, const char* key);
APP_EXPORT std::optional<double> optionalAmount(const QJsonObject& map, const char* key);
APP_EXPORT std::optional<double> optionalAmount(const StoredFields& map, const char* key);
// The amount truncated toward zero (and held within the range of int).
APP_EXPORT int count(const QJsonObject& map, const char* key);
APP_EXPORT int count(const StoredFields& map, const char* key);
APP_EXPORT std::optional<int> optionalCount(const QJsonObject& map, const char* key);
APP_EXPORT std::optional<int> optionalCount(const StoredFields& map, const char* key);
// Base units per carton: a count that reads 1 instead of 0.
APP_EXPORT int factor(const QJsonObject& map, const char* key);
APP_EXPORT int factor(const StoredFields& map, const char* key);

APP_EXPORT bool trueOnlyFlag(const QJsonObject& map, const char* key);   // only the JSON true
APP_EXPORT bool trueOnlyFlag(const StoredFields& map, const char* key);
APP_EXPORT bool trueOrOneFlag(const QJsonObject& map, const char* key);  // the JSON true or the number 1
APP_EXPORT bool trueOrOneFlag(const StoredFields& map, const char* key);
APP_EXPORT bool strictFlag(const QJsonObject& map, const char* key, bool fallback);
APP_EXPORT bool strictFlag(const StoredFields& map, const char* key, bool fallback);

// A present value must be a text that parses as a date; absent gives the local time now.
APP_EXPORT DateTime dateOrNow(const QJsonObject& map, const char* key);
APP_EXPORT DateTime dateOrNow(const StoredFields& map, const char* key);
// As dateOrNow, but absent gives none.
APP_EXPORT std::optional<DateTime> strictDate(const QJsonObject& map, const char* key);
APP_EXPORT std::optional<DateTime> strictDate(const StoredFields& map, const char* key);
// A present value must be a text; a text that does not parse gives none.
APP_EXPORT std::optional<DateTime> lenientDate(const QJsonObject& map, const char* key);
APP_EXPORT std::optional<DateTime> lenientDate(const StoredFields& map, const char* key);
// The value's text form is parsed; none when it does not parse.
APP_EXPORT std::optional<DateTime> lenientDateOfTextForm(const QJsonObject& map, const char* key);
APP_EXPORT std::optional<DateTime> lenientDateOfTextForm(const StoredFields& map, const char* key);

// Writing: JSON null for an unset field.
APP_EXPORT QJsonValue orNull(const std::optional<QString>& value);
APP_EXPORT QJsonValue orNull(const std::optional<double>& value);
APP_EXPORT QJsonValue orNull(const std::optional<int>& value);
APP_EXPORT QJsonValue orNull(const std::optional<DateTime>& value);
// The ISO text of the time, or of the local time now when it is unset.
APP_EXPORT QString isoOrNow(const std::optional<DateTime>& value);
// Writes the key only when the field is set.
APP_EXPORT void putWhenSet(QJsonObject& map, const char* key, const std::optional<QString>& value);
APP_EXPORT void putWhenSet(QJsonObject& map, const char* key, const std::optional<double>& value);
APP_EXPORT void putWhenSet(QJsonObject& map, const char* key, const std::optional<int>& value);
APP_EXPORT void putWhenSet(QJsonObject& map, const char* key, const std::optional<DateTime>& value);

}  // namespace RecordMap
