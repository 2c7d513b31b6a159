/*
 * Works out which stretch of time a day, week, month, year or range filter covers, and tests
 * moments against it. Periods builds the bounds from calendar dates as local times, and
 * PeriodFilter picks the builder that fits its mode and stored dates. The same mode and dates also
 * decide which chip is highlighted and what the subtitle says. Today's date comes from the caller
 * and is not read from the clock here, so period(), activeChip() and subtitle() agree only when
 * they are given the same day.
 */
#include "core/utils/period.h"

#include <QStringList>

#include "core/utils/formatters.h"

namespace {

// Asks for the day's first moment rather than 00:00, since a summer-time change can skip midnight
// in some zones.
QDateTime startOf(QDate day) {
  return day.startOfDay(Qt::LocalTime);
}

}  // namespace

Period::Instants Period::instants() const {
  // An absent end stays absent, which is how the open week of weekFrom() is carried over.
  return {start.toMSecsSinceEpoch(), end ? std::optional<qint64>(end->toMSecsSinceEpoch()) : std::nullopt};
}

bool Period::contains(const QDateTime& moment) const {
  return instants().contains(moment.toMSecsSinceEpoch());
}

bool Period::contains(const DateTime& moment) const {
  return instants().contains(moment);
}

namespace Periods {

QDate weekStart(QDate day) {
  // Qt numbers Monday 1 .. Sunday 7: Saturday (6) is 0 days back, Sunday 1, ..., Friday 6.
  return day.addDays(-((day.dayOfWeek() + 1) % 7));
}

Period day(QDate day) {
  return days(day, day);
}

Period days(QDate first, QDate last) {
  // The end is the start of the day after `last`, so that the last day is covered whole: 3 to 5
  // May ends where 6 May begins.
  return {startOf(first), startOf(last.addDays(1))};
}

Period month(int year, int month) {
  const QDate first(year, month, 1);
  // addMonths carries over the year: December 2024 ends at the start of 1 January 2025.
  return {startOf(first), startOf(first.addMonths(1))};
}

Period year(int year) {
  return {startOf(QDate(year, 1, 1)), startOf(QDate(year + 1, 1, 1))};
}

Period weekFrom(QDate today) {
  // Left open at the end, unlike the other periods built here, which all name one.
  return {startOf(weekStart(today)), std::nullopt};
}

Period all() {
  return {startOf(QDate(1970, 1, 1)), startOf(QDate(3000, 1, 1))};
}

QString monthName(int month) {
  static const QStringList names{QStringLiteral("يناير"),  QStringLiteral("فبراير"), QStringLiteral("مارس"),
                                 QStringLiteral("أبريل"),  QStringLiteral("مايو"),   QStringLiteral("يونيو"),
                                 QStringLiteral("يوليو"),  QStringLiteral("أغسطس"),  QStringLiteral("سبتمبر"),
                                 QStringLiteral("أكتوبر"), QStringLiteral("نوفمبر"), QStringLiteral("ديسمبر")};
  return month >= 1 && month <= 12 ? names[month - 1] : QString();
}

QString weekdayName(int dayOfWeek) {
  static const QStringList names{QStringLiteral("إثنين"), QStringLiteral("ثلاثاء"), QStringLiteral("أربعاء"),
                                 QStringLiteral("خميس"),  QStringLiteral("جمعة"),   QStringLiteral("سبت"),
                                 QStringLiteral("أحد")};
  // The names follow Qt's Monday-first numbers, not the Saturday-first week of weekStart(): 6 is
  // Saturday, at index 5.
  return dayOfWeek >= 1 && dayOfWeek <= 7 ? names[dayOfWeek - 1] : QString();
}

}  // namespace Periods

PeriodFilter PeriodFilter::of(const QString& mode, std::optional<QDate> reference) {
  PeriodFilter filter;
  filter.mode = mode;
  filter.reference = reference;
  return filter;
}

PeriodFilter PeriodFilter::between(QDate start, QDate end, const QString& rangeMode) {
  PeriodFilter filter;
  filter.mode = rangeMode;
  // Dates picked backwards are put in order: 9 May to 2 May is kept as 2 May to 9 May.
  filter.rangeStart = std::min(start, end);
  filter.rangeEnd = std::max(start, end);
  return filter;
}

std::optional<Period> PeriodFilter::period(QDate today) const {
  if (isRange()) {
    if (!rangeStart || !rangeEnd) return std::nullopt;
    return Periods::days(*rangeStart, *rangeEnd);
  }
  // The week runs from the start of the current week, whatever day the filter was set on.
  if (mode == kWeek) return Periods::weekFrom(today);
  // Stands after the week test because a week needs no reference date, while the modes below all
  // read it.
  if (!reference || !reference->isValid()) return std::nullopt;
  if (mode == kDay) return Periods::day(*reference);
  if (mode == kMonth) return Periods::month(reference->year(), reference->month());
  if (mode == kYear) return Periods::year(reference->year());
  return std::nullopt;
}

bool PeriodFilter::keeps(const DateTime& moment, QDate today) const {
  const std::optional<Period> kept = period(today);
  // No period means no restriction, so a range with a missing date or a day filter without its
  // reference hides nothing.
  return !kept || kept->contains(moment);
}

QString PeriodFilter::activeChip(QDate today, const QString& rangeChip) const {
  if (isRange()) return rangeChip;
  if (mode == kWeek) return kWeek;
  if (!reference || !reference->isValid()) return kAll;
  if (mode == kDay) {
    if (*reference == today) return QStringLiteral("today");
    if (*reference == today.addDays(-1)) return QStringLiteral("yesterday");
    // An older or later day shares "pick_month" with a picked month; subtitle() tells the two
    // apart by the mode.
    return QStringLiteral("pick_month");
  }
  if (mode == kMonth) {
    // The year must match as well, or May 2023 would pass for the current month in May 2024.
    const bool current = reference->year() == today.year() && reference->month() == today.month();
    return current ? kMonth : QStringLiteral("pick_month");
  }
  if (mode == kYear) return reference->year() == today.year() ? kYear : QStringLiteral("pick_year");
  return kAll;
}

std::optional<PeriodFilter> PeriodFilter::forChip(const QString& chip, QDate today) {
  if (chip == kAll) return everything();
  if (chip == u"today") return of(kDay, today);
  if (chip == u"yesterday") return of(kDay, today.addDays(-1));
  if (chip == kWeek) return of(kWeek, today);
  if (chip == kMonth) return of(kMonth, today);
  // Any date in the year would serve, since year mode reads only the reference's year.
  if (chip == kYear) return of(kYear, QDate(today.year(), 1, 1));
  // "pick_month" and "pick_year" name no date by themselves, so they give no filter here, just
  // like an unknown chip.
  return std::nullopt;
}

QList<PeriodChip> PeriodFilter::chips(const QString& rangeChip) {
  return {{kAll, QStringLiteral("الكل")},
          {QStringLiteral("today"), QStringLiteral("اليوم")},
          {QStringLiteral("yesterday"), QStringLiteral("أمس")},
          {kWeek, QStringLiteral("هذا الأسبوع")},
          {kMonth, QStringLiteral("هذا الشهر")},
          {kYear, QStringLiteral("هذه السنة")},
          {QStringLiteral("pick_month"), QStringLiteral("اختر شهراً"), true},
          {QStringLiteral("pick_year"), QStringLiteral("اختر سنة"), true},
          {rangeChip, QStringLiteral("اختر فترة"), true}};
}

QString PeriodFilter::subtitle(QDate today, const QString& records) const {
  const auto slashed = [](QDate day) { return SmartFormatter::screenDate(day); };
  if (isRange()) {
    if (!rangeStart || !rangeEnd) return QStringLiteral("كافة ال") + records;
    return QStringLiteral("الفترة: ") + slashed(*rangeStart) + QStringLiteral(" - ") + slashed(*rangeEnd);
  }
  // Ranges have returned above, so the range chip that activeChip() assumes by default plays no
  // part here.
  const QString chip = activeChip(today);
  if (chip == u"today") return records + QStringLiteral(" اليوم");
  if (chip == u"yesterday") return records + QStringLiteral(" أمس");
  if (chip == kWeek) return records + QStringLiteral(" هذا الأسبوع");
  if (chip == kMonth) return records + QStringLiteral(" هذا الشهر");
  if (chip == kYear) return records + QStringLiteral(" هذه السنة");
  // activeChip() gives a "pick_" chip only when the reference is set and valid, so it can be
  // dereferenced from here on. The day case must come before the month case, because both carry
  // the same chip.
  if (chip == u"pick_month" && mode == kDay) return QStringLiteral("يوم ") + slashed(*reference);
  if (chip == u"pick_month") return QStringLiteral("شهر %1 / %2").arg(reference->month()).arg(reference->year());
  if (chip == u"pick_year") return QStringLiteral("سنة %1").arg(reference->year());
  return QStringLiteral("كافة ال") + records;
}
