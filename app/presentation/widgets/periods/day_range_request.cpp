/*
 * Opens the range dialog through the navigator, waits for it to close and turns its two ISO dates
 * into one period, put in order and held to the bounds.
 */
#include "presentation/widgets/periods/day_range_request.h"

#include <QVariantMap>
#include <algorithm>

#include "presentation/frame/navigator.h"

// `minimum` must not be after `maximum`: std::clamp has no defined result for crossed bounds.
QCoro::Task<std::optional<Period>> askDayRange(Navigator* navigator, QDate minimum, QDate maximum, QString accent) {
  if (!navigator) co_return std::nullopt;
  const QVariantMap properties{{"minimumDate", minimum.toString(Qt::ISODate)},
                               {"maximumDate", maximum.toString(Qt::ISODate)},
                               {"accent", accent}};
  // GCC 12: named first.
  QCoro::Task<QVariant> closing = navigator->openDialog(QStringLiteral("DateRangePickerDialog"), properties);
  const QVariantMap range = (co_await std::move(closing)).toMap();
  const QDate first = QDate::fromString(range.value(QStringLiteral("start")).toString(), Qt::ISODate);
  const QDate last = QDate::fromString(range.value(QStringLiteral("end")).toString(), Qt::ISODate);
  // An answer that is not a map, or that lacks either day, parses to an invalid date and counts as
  // no range.
  if (!first.isValid() || !last.isValid()) co_return std::nullopt;
  // The calendar offers only days within the bounds; a range answered otherwise is held to them all the same.
  co_return Periods::days(std::clamp(std::min(first, last), minimum, maximum),
                          std::clamp(std::max(first, last), minimum, maximum));
}
