/*
 * Turns numbers, JSON values, dates and times into the text of screens and documents. Grouped
 * figures go through Money::text, which rounds and drops trailing zeros, while edit fields and
 * fixed decimals are written by QString::number and so carry no grouping. Dates and 24-hour times
 * are written through one fixed US English locale, so the system's locale does not change their
 * digits. No call depends on an earlier one.
 */
#include "core/utils/formatters.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/utils/money.h"
#include "core/utils/type_parser.h"

namespace {
const QLocale& usLocale() {
  static const QLocale locale(QLocale::English, QLocale::UnitedStates);
  return locale;
}

bool isWhole(double value) {
  return std::trunc(value) == value;
}

// Converting a double beyond qint64's range is undefined, so the value is clamped first: 1e19
// gives 9200000000000000000. Clamping does not stop NaN; formatEdit turns it away before calling.
qint64 toInteger(double value) {
  constexpr double kLimit = 9.2e18;  // inside the range of qint64
  return qint64(std::clamp(value, -kLimit, kLimit));
}

// Fixed decimals without trailing zeros (and without a point when nothing is left after it).
QString dropTrailingZeros(QString text) {
  // Without this test a whole number would lose its own zeros: "100" would become "1".
  if (!text.contains(u'.')) return text;
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  return text;
}

QString withoutNegativeZero(QString text) {
  return text == u"-0" ? QStringLiteral("0") : text;
}

QString formatNumber(double value) {
  return Money::text(value, Money::kDefaultDecimals);
}

QString formatAs(const DateTime& dateTime, const QString& pattern) {
  return usLocale().toString(dateTime.toQDateTime(), pattern);
}

// The time of day: "HH:mm", or the hour 1 to 12, the minutes and the Arabic day period.
QString timeOfDay(const DateTime& dateTime, bool is24Hour) {
  const QTime held = dateTime.toQDateTime().time();
  if (is24Hour) return usLocale().toString(held, QStringLiteral("HH:mm"));
  // Hours 0 and 12 both leave remainder 0 and show as 12: 00:05 is "12:05 ص" and 13:05 is "01:05
  // م".
  const int hour = held.hour() % 12 == 0 ? 12 : held.hour() % 12;
  return QStringLiteral("%1:%2 ").arg(hour, 2, 10, QLatin1Char('0')).arg(held.minute(), 2, 10, QLatin1Char('0')) +
         (held.hour() < 12 ? QStringLiteral("ص") : QStringLiteral("م"));
}
}  // namespace

QString SmartFormatter::format(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      return QStringLiteral("0");
    case QJsonValue::Double:
      return formatNumber(value.toDouble());
    case QJsonValue::String:
      if (const auto number = tryParseNumber(value.toString())) return formatNumber(*number);
      return value.toString();
    default:
      return textForm(value);
  }
}

QString SmartFormatter::formatEdit(double value) {
  if (!std::isfinite(value)) return QStringLiteral("0");
  if (isWhole(value)) return QString::number(toInteger(value));
  // A tiny negative such as -0.0000001 is written "-0.000000" and trimmed to "-0", so the sign is
  // removed last.
  return withoutNegativeZero(dropTrailingZeros(QString::number(value, 'f', 6)));
}

QString SmartFormatter::formatAmount(double value, const QString& symbol) {
  return symbol.isEmpty() ? format(value) : format(value) + u' ' + symbol;
}

QString SmartFormatter::formatQuantity(double value) {
  return keepSignBefore(Money::text(Money::roundQuantity(value), Money::kQuantityDecimals));
}

QString SmartFormatter::formatSignedQuantity(double value) {
  const QString text = Money::text(Money::roundQuantity(value), Money::kQuantityDecimals);
  // The plus is decided on the rounded value: 0.0004 rounds to 0 and shows "0", not "+0".
  return keepSignBefore(Money::roundQuantity(value) > 0 ? u'+' + text : text);
}

QString SmartFormatter::keepSignBefore(const QString& text) {
  if (!text.startsWith(u'-') && !text.startsWith(u'+') && !text.startsWith(u'\u2212')) return text;
  // U+202A opens a left-to-right embedding and U+202C closes it; unclosed, it would run on into
  // the text that follows.
  return QChar(0x202A) + text + QChar(0x202C);
}

QString SmartFormatter::formatFixed(double value, int decimals) {
  if (!std::isfinite(value)) value = 0;
  QString text = QString::number(Money::round(value, decimals), 'f', decimals);
  // -0.001 with two decimals rounds to negative zero, which equals 0 here and must read "0.00".
  if (text.startsWith(u'-') && Money::round(value, decimals) == 0) text.remove(0, 1);
  return text;
}

QString SmartFormatter::formatDate(const DateTime& dateTime) {
  return formatAs(dateTime, QStringLiteral("yyyy-MM-dd"));
}

QString SmartFormatter::formatDateTime(const DateTime& dateTime, std::optional<bool> is24Hour) {
  return formatDate(dateTime) + u' ' + timeOfDay(dateTime, is24Hour.value_or(true));
}

QString SmartFormatter::formatTimeOnly(const DateTime& dateTime, std::optional<bool> is24Hour) {
  return timeOfDay(dateTime, is24Hour.value_or(true));
}

QString SmartFormatter::screenDate(const DateTime& dateTime) {
  return formatAs(dateTime, QStringLiteral("yyyy/MM/dd"));
}

QString SmartFormatter::screenDate(QDate day) {
  return usLocale().toString(day, QStringLiteral("yyyy/MM/dd"));
}

QString SmartFormatter::screenDateTime(const DateTime& dateTime, std::optional<bool> is24Hour) {
  return screenDate(dateTime) + u' ' + timeOfDay(dateTime, is24Hour.value_or(true));
}
