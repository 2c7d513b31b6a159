/*
 * Converts cached records to compact JSON bytes and back, and gives single values a text form.
 * Encoding refuses a bad record by throwing, while decoding reports bad input through an empty
 * result and a message.
 */
#include "services/localdb/record_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>

#include "core/errors.h"

namespace {

// Descends into nested objects and arrays, because Qt would write NaN or infinity as null and
// silently lose the value.
void requireFiniteNumbers(const QJsonValue& value) {
  if (value.isDouble()) {
    if (!std::isfinite(value.toDouble())) throw DataFormatError(QStringLiteral("A number has no JSON form"));
  } else if (value.isObject()) {
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) requireFiniteNumbers(it.value());
  } else if (value.isArray()) {
    for (const QJsonValue& item : value.toArray()) requireFiniteNumbers(item);
  }
}

}  // namespace

QString valueText(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (!value.isDouble()) return {};
  const double number = value.toDouble();
  const qint64 whole = value.toInteger();
  // 12.0 gives "12"; for 2.5 toInteger falls back to 0, which differs, so the shortest exact form
  // "2.5" is used.
  if (double(whole) == number) return QString::number(whole);
  return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

QByteArray encodeDocument(const QJsonObject& record) {
  for (auto it = record.begin(); it != record.end(); ++it) requireFiniteNumbers(it.value());
  return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

// error must not be null, and is written only on failure.
std::optional<QJsonObject> decodeRecord(const QByteArray& json, QString* error) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    *error = parseError.errorString();
    return std::nullopt;
  }
  if (!document.isObject()) {
    *error = QStringLiteral("not a JSON object");
    return std::nullopt;
  }
  return document.object();
}
