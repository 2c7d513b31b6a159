/*
 * Rounds amounts and quantities, writes them as grouped text, and reads or checks what a user
 * entered. round() is the base of the rest: lineTotal, roundQuantity, text and check all settle
 * their decimals through it, so a figure shown and a figure checked round by the same rule.
 * parse() and check() report failure in the result, where either the value or the error is set,
 * and messageFor turns that error into a sentence. parse() leaves the value unrounded, so its
 * caller decides when to round.
 */
#include "core/utils/money.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::array<double, 7> kPowersOfTen{1, 10, 100, 1000, 10000, 100000, 1000000};

double powerOfTen(int decimals) {
  // max lifts a negative count to 0 before the cast, which would otherwise wrap it to a huge
  // unsigned number. Counts above six use the last entry, so nine decimals round as six.
  return kPowersOfTen[std::clamp<std::size_t>(std::size_t(std::max(decimals, 0)), 0, kPowersOfTen.size() - 1)];
}

// The digit a character stands for, in any of the three digit sets; -1 for anything else.
int digitOf(QChar character) {
  const char16_t code = character.unicode();
  if (code >= u'0' && code <= u'9') return code - u'0';
  if (code >= 0x0660 && code <= 0x0669) return code - 0x0660;  // Arabic-Indic
  if (code >= 0x06F0 && code <= 0x06F9) return code - 0x06F0;  // Eastern Arabic-Indic
  return -1;
}

bool isDecimalPoint(QChar character) {
  return character == u'.' || character == QChar(0x066B);  // "٫"
}

bool isGroupSeparator(QChar character) {
  // ",", the Arabic thousands separator "٬", the Arabic comma "،", and the blanks some keyboards group with.
  return character == u',' || character == QChar(0x066C) || character == QChar(0x060C) || character == QChar(0x00A0) ||
         character == QChar(0x202F) || character == u'\'';
}

}  // namespace

namespace Money {

int decimalsFor(QStringView currencyCode) {
  static const std::array<QStringView, 7> kThousandths{u"KWD", u"BHD", u"OMR", u"JOD", u"LYD", u"TND", u"IQD"};
  for (QStringView code : kThousandths)
    if (currencyCode.compare(code, Qt::CaseInsensitive) == 0) return 3;
  return kDefaultDecimals;
}

double round(double value, int decimals) {
  if (!std::isfinite(value)) return 0;
  const double scale = powerOfTen(decimals);
  const double magnitude = std::fabs(value);
  // The scaled magnitude exactly, as the rounded product plus its error (fma gives the error without rounding), so
  // the half is decided on the double's own value and not on a product that rounding moved across it.
  const double product = magnitude * scale;
  if (!std::isfinite(product) || product >= 4503599627370496.0) return value;  // 2^52: no fraction left to round
  const double error = std::fma(magnitude, scale, -product);
  const double whole = std::floor(product);
  const double aboveHalf = (product - whole) - 0.5;  // exact: both parts are held without rounding
  // Asks whether product plus error reaches whole + 0.5. Both 1.455 and 2.675 at two decimals give
  // a product ending in exactly .5, so aboveHalf is 0 and the error decides: it is positive for
  // 1.455, giving 146, and negative for 2.675, giving 267.
  const double rounded = aboveHalf >= -error ? whole + 1 : whole;
  const double result = rounded / scale;
  // The sign is put back last, so halves go away from zero on both sides. A small negative becomes
  // negative zero, which text() and check() turn into plain zero.
  return value < 0 ? -result : result;
}

double lineTotal(double quantity, double price, int decimals) {
  // A product that overflows to infinity comes back as 0, as round() gives for any value that is
  // not finite.
  return round(quantity * price, decimals);
}

double roundQuantity(double value) {
  return round(value, kQuantityDecimals);
}

QString text(double value, int decimals) {
  static const QLocale kWestern(QLocale::English, QLocale::UnitedStates);
  // Rounded here first, so that toString has no half left to settle by its own rule.
  const double rounded = round(value, decimals);
  QString written = kWestern.toString(rounded, 'f', std::max(decimals, 0));
  // "1,250.50" becomes "1,250.5" and "3.00" becomes "3", while "100" written without decimals has
  // no point and keeps its zeros.
  if (written.contains(u'.')) {
    while (written.endsWith(u'0')) written.chop(1);
    if (written.endsWith(u'.')) written.chop(1);
  }
  return written == u"-0" ? QStringLiteral("0") : written;
}

QString messageFor(ParseError error) {
  switch (error) {
    case ParseError::Empty:
      return QStringLiteral("يرجى إدخال قيمة");
    case ParseError::NotANumber:
      return QStringLiteral("القيمة المدخلة ليست رقماً صحيحاً");
    case ParseError::AmbiguousGrouping:
      return QStringLiteral("اكتب الرقم بدون فواصل، مثل 1000 أو 1000.5");
    case ParseError::Negative:
      return QStringLiteral("لا يمكن أن تكون القيمة سالبة");
    case ParseError::TooLarge:
      return QStringLiteral("القيمة المدخلة كبيرة جداً");
    case ParseError::NotPositive:
      return QStringLiteral("يجب أن يكون المبلغ أكبر من صفر");
  }
  // Every enumerator returns above, so only a value outside the enum gets here.
  return {};
}

QString ParseResult::message() const {
  return error ? messageFor(*error) : QString();
}

ParseResult parse(QStringView typed, ParseRules rules) {
  const QStringView trimmed = typed.trimmed();
  if (trimmed.isEmpty()) return {std::nullopt, ParseError::Empty};

  qsizetype position = 0;
  bool negative = false;
  if (trimmed[0] == u'-' || trimmed[0] == u'+' || trimmed[0] == QChar(0x2212)) {
    // The typographic minus U+2212 counts like the hyphen. Only one sign is taken; a second one
    // reaches the digit loop and is refused.
    negative = trimmed[0] != u'+';
    ++position;
  }
  // The digits in Western form, for an exact conversion.
  QByteArray western;
  western.reserve(trimmed.size() + 1);
  bool sawPoint = false, sawDigit = false, sawGrouping = false;
  for (; position < trimmed.size(); ++position) {
    const QChar character = trimmed[position];
    if (const int digit = digitOf(character); digit >= 0) {
      western.append(char('0' + digit));
      sawDigit = true;
    } else if (isDecimalPoint(character) && !sawPoint) {
      western.append('.');
      sawPoint = true;
    } else if (isGroupSeparator(character)) {
      // Noted rather than refused at once, so "1,000x" is reported as NotANumber for its letter
      // and not as a grouping problem.
      sawGrouping = true;
    } else {
      return {std::nullopt, ParseError::NotANumber};
    }
  }
  // Catches a sign or a point standing alone, such as "-" or ".".
  if (!sawDigit) return {std::nullopt, ParseError::NotANumber};
  if (sawGrouping) return {std::nullopt, ParseError::AmbiguousGrouping};

  bool read = false;
  const double magnitude = western.toDouble(&read);  // independent of the process's locale
  if (!read) return {std::nullopt, ParseError::NotANumber};
  if (!std::isfinite(magnitude) || magnitude > rules.maxMagnitude) return {std::nullopt, ParseError::TooLarge};
  const double value = negative ? -magnitude : magnitude;
  // Negative zero is not below zero, so "-0" passes even where negatives are refused, and is
  // returned as plain 0.0.
  if (value < 0 && !rules.allowNegative) return {std::nullopt, ParseError::Negative};
  return {value == 0 ? 0.0 : value, std::nullopt};
}

ParseResult check(double value, bool positive, int decimals, ParseRules rules) {
  if (std::isnan(value)) return {std::nullopt, ParseError::NotANumber};
  if (!std::isfinite(value) || std::abs(value) > rules.maxMagnitude) return {std::nullopt, ParseError::TooLarge};
  // The sign is tested before rounding, so -0.001 is refused as Negative although it would round
  // to zero. The positive test comes after rounding: 0.004 at two decimals is NotPositive.
  if (value < 0 && !rules.allowNegative) return {std::nullopt, ParseError::Negative};
  const double rounded = round(value, decimals);
  if (positive && !(rounded > 0)) return {std::nullopt, ParseError::NotPositive};
  return {rounded == 0 ? 0.0 : rounded, std::nullopt};
}

}  // namespace Money
