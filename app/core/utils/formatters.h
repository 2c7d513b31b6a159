#pragma once

#include <QJsonValue>
#include <QString>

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
  // For an edit field: a whole number as its plain digits, else up to six decimals, never grouped.
  static QString formatEdit(double value);

  // Dates are shown as they are held, with no conversion between UTC and local time.
  static QString formatDate(const DateTime& dateTime);
  static QString formatDateTime(const DateTime& dateTime);  // follows the 12/24-hour preference
  static QString formatTimeOnly(const DateTime& dateTime);  // follows the 12/24-hour preference
};
