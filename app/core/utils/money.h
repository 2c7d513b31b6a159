#pragma once

#include <QString>
#include <QStringView>
#include <optional>

#include "app_export.h"

// The one place where amounts are rounded, written and read from what a user typed.
//
// Amounts are doubles rounded to the currency's decimals: two, or three for the currencies whose smallest unit is a
// thousandth (the Kuwaiti, Bahraini, Omani, Jordanian, Libyan, Tunisian and Iraqi dinars). Rounding takes halves away
// from zero on the double's exact value, so 0.125 gives 0.13 and -0.125 gives -0.13, while 2.675 (held as
// 2.67499999...) gives 2.67 and 1.455 (held as 1.45500000...07) gives 1.46.
namespace Money {

inline constexpr int kDefaultDecimals = 2;
// The largest magnitude a typed amount or quantity may have: well inside what a double holds to the thousandth.
inline constexpr double kMaxMagnitude = 1e12;

// Quantities (stock in base units, returned quantities in base units) are kept to the thousandth: pieces, cartons of
// any factor and weighed quantities all land on it, so 15 pieces counted off a carton of 11 are 15, never
// 14.999999999999998.
inline constexpr int kQuantityDecimals = 3;

// The decimals of a currency by its ISO code (case ignored); two for any code not known to use three.
APP_EXPORT int decimalsFor(QStringView currencyCode);

// `value` rounded to `decimals` places, halves away from zero; 0 for a value that is not finite.
APP_EXPORT double round(double value, int decimals = kDefaultDecimals);

// An invoice line's total: its quantity times its price, rounded to `decimals`. An invoice's gross is the sum of its
// lines' totals, so the lines printed on paper add up to what the invoice stores.
APP_EXPORT double lineTotal(double quantity, double price, int decimals = kDefaultDecimals);

// A quantity rounded to kQuantityDecimals, as every stored stock figure is.
APP_EXPORT double roundQuantity(double value);

// An amount as screens and documents show it: grouped by thousands with "," and at most `decimals` decimals after
// ".", trailing zeros dropped ("1,250", "1,250.5", "0.125"); Western digits always.
APP_EXPORT QString text(double value, int decimals = kDefaultDecimals);

// Why a typed number was refused.
enum class ParseError {
  Empty,              // nothing but blanks
  NotANumber,         // letters, hexadecimal, "inf", "nan", two decimal points, a sign in the middle
  AmbiguousGrouping,  // a thousands separator, as in "1,000" (one thousand, or one with three decimals?)
  Negative,           // below zero where the field allows none
  TooLarge,           // beyond kMaxMagnitude
  NotPositive,        // zero (or less once rounded) where an amount must be above 0
};

// What a field accepts.
struct ParseRules {
  bool allowNegative = false;
  double maxMagnitude = kMaxMagnitude;
};

struct APP_EXPORT ParseResult {
  std::optional<double> value;
  std::optional<ParseError> error;

  bool ok() const { return value.has_value(); }
  // The Arabic sentence that tells the user why the text was refused; empty when it was read.
  QString message() const;
};

// Reads an amount or a quantity as a user typed it: blanks around it, an optional sign, digits 0-9, Arabic-Indic
// (٠-٩) or Eastern Arabic-Indic (۰-۹), and at most one decimal separator, "." or the Arabic "٫". Nothing else: no
// grouping, no exponent, no words. The value is not rounded here.
APP_EXPORT ParseResult parse(QStringView typed, ParseRules rules = {});

// An amount that reached an operation as a number (a dialog's value), checked as parse checks a typed one: finite,
// within the bound, not negative unless allowed, and above 0 once rounded to `decimals` when `positive`. The value
// comes back rounded.
APP_EXPORT ParseResult check(double value, bool positive, int decimals = kDefaultDecimals, ParseRules rules = {});

APP_EXPORT QString messageFor(ParseError error);

}  // namespace Money
