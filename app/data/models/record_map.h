#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

#include "core/utils/date_time.h"

// The rules by which every record reads its fields from its map and writes them back. "Absent" is a missing key
// or JSON null. The strict rules throw DataFormatError when a present value is of the wrong kind; the lenient ones
// never do.
namespace RecordMap {

bool isAbsent(const QJsonValue& value);

// Text form of any value (the number 12 reads "12").
std::optional<QString> text(const QJsonObject& map, const char* key);
QString text(const QJsonObject& map, const char* key, const QString& fallback);
// Only a JSON text is accepted.
std::optional<QString> strictText(const QJsonObject& map, const char* key);
QString strictText(const QJsonObject& map, const char* key, const QString& fallback);
// The value itself must be a text when present, e.g. a name inside an embedded row.
std::optional<QString> strictText(const QJsonValue& value, const char* key);

// parseNum of the value; 0 when absent or unreadable.
double amount(const QJsonObject& map, const char* key);
std::optional<double> optionalAmount(const QJsonObject& map, const char* key);
// The amount truncated toward zero (and held within the range of int).
int count(const QJsonObject& map, const char* key);
std::optional<int> optionalCount(const QJsonObject& map, const char* key);
// Base units per carton: a count that reads 1 instead of 0.
int factor(const QJsonObject& map, const char* key);

bool trueOnlyFlag(const QJsonObject& map, const char* key);   // only the JSON true
bool trueOrOneFlag(const QJsonObject& map, const char* key);  // the JSON true or the number 1
bool strictFlag(const QJsonObject& map, const char* key, bool fallback);

// A present value must be a text that parses as a date; absent gives the local time now.
DateTime dateOrNow(const QJsonObject& map, const char* key);
// As dateOrNow, but absent gives none.
std::optional<DateTime> strictDate(const QJsonObject& map, const char* key);
// A present value must be a text; a text that does not parse gives none.
std::optional<DateTime> lenientDate(const QJsonObject& map, const char* key);
// The value's text form is parsed; none when it does not parse.
std::optional<DateTime> lenientDateOfTextForm(const QJsonObject& map, const char* key);

// Writing: JSON null for an unset field.
QJsonValue orNull(const std::optional<QString>& value);
QJsonValue orNull(const std::optional<double>& value);
QJsonValue orNull(const std::optional<int>& value);
QJsonValue orNull(const std::optional<DateTime>& value);
// The ISO text of the time, or of the local time now when it is unset.
QString isoOrNow(const std::optional<DateTime>& value);
// Writes the key only when the field is set.
void putWhenSet(QJsonObject& map, const char* key, const std::optional<QString>& value);
void putWhenSet(QJsonObject& map, const char* key, const std::optional<double>& value);
void putWhenSet(QJsonObject& map, const char* key, const std::optional<int>& value);

}  // namespace RecordMap
