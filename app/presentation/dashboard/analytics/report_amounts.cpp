/*
 * Writes amounts as text, checking the privacy mode on each call.
 */
#include "presentation/dashboard/analytics/report_amounts.h"

#include "core/utils/formatters.h"

QString ReportAmounts::plain(double value) const {
  return isPrivate() ? kMasked : SmartFormatter::format(value);
}

QString ReportAmounts::money(double value) const {
  return isPrivate() ? kMasked : SmartFormatter::formatAmount(value, symbol());
}

QString ReportAmounts::signedMoney(double value) const {
  // Masked before the sign is added, so a hidden amount does not reveal whether it is a gain.
  if (isPrivate()) return kMasked;
  return (value >= 0 ? QStringLiteral("+") : QString()) + SmartFormatter::formatAmount(value, symbol());
}
