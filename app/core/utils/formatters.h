#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

// The one formatter of amounts, edit-field numbers and dates for screens and documents. It always uses the
// English (United States) conventions: digits 0 to 9, "," between thousands, "." before decimals, AM and PM,
// whatever the interface language.
class APP_EXPORT SmartFormatter {
 public:
  // Absent gives "0"; a number or numeric text is grouped by thousands with at most two decimals (whole numbers
  // without any); any other value comes back as its own text.
  static QString format(const QJsonValue& value);
  // An amount as format() gives it, then one blank and the currency symbol; the amount alone without a symbol.
  static QString formatAmount(double value, const QString& symbol);
  // For an edit field: a whole number as its plain digits, else up to six decimals, never grouped.
  static QString formatEdit(double value);
  // A quantity or amount in a message: the shortest form that reads back as the value, with at least one decimal
  // ("12.0", "7.5", "0.125"); never grouped.
  static QString formatDecimal(double value);
  // Exactly `decimals` decimals, halves away from zero ("30.0" with one, "2.50" with two); never grouped.
  static QString formatFixed(double value, int decimals);

  // Dates are shown as they are held, with no conversion between UTC and local time. The caller passes the user's
  // 12/24-hour preference (SettingsService::is24Hour); without one a date and time shows 24 hours and a time
  // alone "HH:mm AM".
  static QString formatDate(const DateTime& dateTime);
  static QString formatDateTime(const DateTime& dateTime, std::optional<bool> is24Hour = std::nullopt);
  static QString formatTimeOnly(const DateTime& dateTime, std::optional<bool> is24Hour = std::nullopt);
};
