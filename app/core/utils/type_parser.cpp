/*
 * Turns loosely typed JSON values into finite numbers or plain text. Patterns decide whether a
 * text is a number before Qt converts it, so partial matches such as "12 kg" are refused. parseNum
 * replaces a refusal with 0, while tryParseNumber lets the caller tell a refusal from a real zero.
 */
#include "core/utils/type_parser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QVariant>
#include <cmath>

namespace {
const QRegularExpression& decimalInteger() {
  // Compiled on the first call and shared afterwards. Only ASCII digits match, so a number in
  // Arabic digits is refused.
  static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
  return pattern;
}
const QRegularExpression& hexInteger() {
  // Sign and digits are captured apart because the magnitude is converted as an unsigned number.
  static const QRegularExpression pattern(QStringLiteral("^([+-]?)0[xX]([0-9a-fA-F]+)$"));
  return pattern;
}
const QRegularExpression& decimalReal() {
  // Digits may be missing on one side of the point but not on both: "5." and ".5" match, "." does
  // not.
  static const QRegularExpression pattern(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
  return pattern;
}
}  // namespace

std::optional<double> tryParseNumber(QStringView text) {
  const QString trimmed = text.trimmed().toString();
  if (trimmed.isEmpty()) return std::nullopt;
  double value = 0;
  bool ok = false;
  if (const auto hex = hexInteger().match(trimmed); hex.hasMatch()) {
    const qulonglong magnitude = hex.capturedView(2).toULongLong(&ok, 16);
    // More than 64 bits of hexadecimal is refused, not cut short.
    if (!ok) return std::nullopt;
    // "-0x10" gives -16. Magnitudes above 2^53 may be rounded by the conversion to double.
    value = hex.capturedView(1) == u"-" ? -double(magnitude) : double(magnitude);
  } else if (decimalInteger().match(trimmed).hasMatch() || decimalReal().match(trimmed).hasMatch()) {
    // QString::toDouble reads with the C locale whatever the interface language is.
    value = trimmed.toDouble(&ok);
    if (!ok) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

double parseNum(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Double:
      return std::isfinite(value.toDouble()) ? value.toDouble() : 0.0;
    case QJsonValue::String:
      return tryParseNumber(value.toString()).value_or(0.0);
    // Booleans, lists, maps and null all count as 0, so true does not read as 1.
    default:
      return 0.0;
  }
}

QString textForm(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::String:
      return value.toString();
    case QJsonValue::Bool:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
      // Whole numbers are held as integers, which keeps large integer ids exact.
      const QVariant number = value.toVariant();
      // Going through double would turn 9007199254740993 into 9007199254740992.
      if (number.typeId() == QMetaType::LongLong) return QString::number(number.toLongLong());
      return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
      return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
      return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Null and undefined both end here as the empty text.
    default:
      return {};
  }
}
