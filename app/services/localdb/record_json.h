#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/stored_fields.h"

// How a business record travels between its map and its cached JSON document.

// The text form of a record id or key value: a text as it is, a whole number in decimal, any other number in its
// shortest decimal form; empty for null, absent, flags, lists and maps.
APP_EXPORT QString valueText(const QJsonValue& value);

// The record's "id" as text; empty when the record has none that can be stored.
inline QString recordIdOf(const QJsonObject& record) {
  return valueText(record.value(QLatin1String("id")));
}

// Deleted only when "is_deleted" is the JSON value true; the text "true" or the number 1 do not count.
inline bool isDeletedRecord(const QJsonObject& record) {
  const QJsonValue flag = record.value(QLatin1String("is_deleted"));
  return flag.isBool() && flag.toBool();
}

inline bool isDeletedRecord(const StoredFields& record) {
  return record.value("is_deleted").toBool();
}

// Compact JSON text, as UTF-8. Throws DataFormatError for a number that JSON cannot hold (NaN, infinity), which
// would otherwise be written as null and lose the value.
APP_EXPORT QByteArray encodeDocument(const QJsonObject& record);
inline QString encodeRecord(const QJsonObject& record) {
  return QString::fromUtf8(encodeDocument(record));
}

// The document as a map; none when it is not JSON or not an object, with the reason in *error.
APP_EXPORT std::optional<QJsonObject> decodeRecord(const QByteArray& json, QString* error);
