/*
 * Turns a preset id or picked days into the Period the analytics read, and words that choice for
 * the screen. Clock presets depend only on the `today` passed in, so at() can call ofPreset again
 * on a later day and get moved days.
 */
#include "presentation/dashboard/analytics/analytics_period.h"

// This week stops at `today`, while this month is asked for as a whole month.
AnalyticsPeriod AnalyticsPeriod::ofPreset(const QString& id, QDate today) {
  AnalyticsPeriod chosen{.preset = id};
  if (id == kAll)
    chosen.period = Periods::all();
  else if (id == kToday)
    chosen.period = Periods::day(today);
  else if (id == kYesterday)
    chosen.period = Periods::day(today.addDays(-1));
  else if (id == kThisWeek)
    chosen.period = Periods::days(Periods::weekStart(today), today);
  else if (id == kThisMonth)
    chosen.period = Periods::month(today.year(), today.month());
  else
    chosen.period = Periods::days(today.addDays(-30), today);
  return chosen;
}

AnalyticsPeriod AnalyticsPeriod::month(int year, int month) {
  return {.preset = kMonth, .period = Periods::month(year, month)};
}

AnalyticsPeriod AnalyticsPeriod::year(int year) {
  return {.preset = kYear, .period = Periods::year(year)};
}

AnalyticsPeriod AnalyticsPeriod::range(QDate first, QDate last) {
  // Days picked in reverse are swapped: 10 May and 3 May give 3 to 10 May.
  return {.preset = kRange, .period = Periods::days(std::min(first, last), std::max(first, last))};
}

// The end is exclusive, so an end on 1 April gives 31 March; a period without an end gives a null
// date.
QDate AnalyticsPeriod::lastDay() const {
  return period.end ? period.end->date().addDays(-1) : QDate();
}

QString AnalyticsPeriod::label() const {
  if (preset == kToday) return QStringLiteral("اليوم");
  if (preset == kYesterday) return QStringLiteral("أمس");
  if (preset == kThisWeek) return QStringLiteral("هذا الأسبوع");
  if (preset == kThisMonth) return QStringLiteral("هذا الشهر");
  if (preset == kMonth) return QStringLiteral("شهر %1/%2").arg(firstDay().month()).arg(firstDay().year());
  if (preset == kYear) return QStringLiteral("سنة %1").arg(firstDay().year());
  if (preset == kRange) return QStringLiteral("فترة مخصصة");
  return QStringLiteral("كامل المدة");
}
