#pragma once

#include <QDate>
#include <QJsonValue>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

// The one formatter of amounts, quantities, edit-field numbers, dates and times for screens and documents. Numbers
// always use digits 0 to 9, "," between thousands and "." before decimals; the day period of a 12-hour time is the
// Arabic "ص" (before noon) or "م" (from noon on).
class APP_EXPORT SmartFormatter {
 public:
  // Absent gives "0"; a number or numeric text is grouped by thousands with at most two decimals (whole numbers
  // without any); any other value comes back as its own text.
  static QString format(const QJsonValue& value);
  // An amount as format() gives it, then one blank and the currency symbol; the amount alone without a symbol.
  static QString formatAmount(double value, const QString& symbol);
  // For an edit field: a whole number as its plain digits, else up to six decimals, never grouped.
  static QString formatEdit(double value);
  // A quantity: a whole one without decimals ("24"), a fraction to the thousandth quantities are kept to ("2.5",
  // "0.125"), grouped by thousands. A negative one is embedded left to right, so that an Arabic line shows its minus
  // before the digits ("-5", never "5-").
  static QString formatQuantity(double value);
  // A change of a quantity: as formatQuantity, with "+" before a rise ("+5", "-2.5", "0").
  static QString formatSignedQuantity(double value);
  // A signed figure in an Arabic line: `text` as it is, embedded left to right when it starts with a sign.
  static QString keepSignBefore(const QString& text);
  // Exactly `decimals` decimals, halves away from zero ("30.0" with one, "2.50" with two); never grouped.
  static QString formatFixed(double value, int decimals);

  // Dates are shown as they are held, with no conversion between UTC and local time. The caller passes the user's
  // 12/24-hour preference (SettingsService::is24Hour); without one, times show 24 hours. A time of 12 hours is
  // "hh:mm ص" or "hh:mm م".
  //
  // Documents write a day as "yyyy-MM-dd"; screens as "yyyy/MM/dd" (the screen forms below).
  static QString formatDate(const DateTime& dateTime);
  static QString formatDateTime(const DateTime& dateTime, std::optional<bool> is24Hour = std::nullopt);
  static QString formatTimeOnly(const DateTime& dateTime, std::optional<bool> is24Hour = std::nullopt);
  static QString screenDate(const DateTime& dateTime);
  static QString screenDate(QDate day);
  static QString screenDateTime(const DateTime& dateTime, std::optional<bool> is24Hour = std::nullopt);
};
