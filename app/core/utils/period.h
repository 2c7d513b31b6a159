#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

// The one place where a period of the calendar is worked out, for every list, figure and report.
//
// Periods are days of the local calendar: a period starts at 00:00 of its first day and ends at 00:00 of the day
// after its last (exclusive), so a record in the last millisecond of the day counts and a day on which the clocks
// change is neither lost nor doubled. Days are stepped by the calendar ("yesterday" is the day before today, not 24
// hours ago). Weeks start on Saturday. A record's time is converted to local time before its day is decided.
struct APP_EXPORT Period {
  QDateTime start;               // local, inclusive
  std::optional<QDateTime> end;  // local, exclusive; none: no upper bound

  // The bounds as instants: a local time's conversion costs, so a loop over many records works them out once.
  struct APP_EXPORT Instants {
    qint64 from = 0;              // milliseconds since the epoch, inclusive
    std::optional<qint64> until;  // exclusive

    bool contains(const DateTime& moment) const { return contains(moment.millisecondsSinceEpoch()); }
    bool contains(qint64 msecsSinceEpoch) const {
      return msecsSinceEpoch >= from && (!until || msecsSinceEpoch < *until);
    }
  };

  Instants instants() const;
  bool contains(const QDateTime& moment) const;
  bool contains(const DateTime& moment) const;

  friend bool operator==(const Period&, const Period&) = default;
};

namespace Periods {

// The Saturday on or before `day`.
APP_EXPORT QDate weekStart(QDate day);

APP_EXPORT Period day(QDate day);
// From `first` through `last`, both days whole.
APP_EXPORT Period days(QDate first, QDate last);
APP_EXPORT Period month(int year, int month);
APP_EXPORT Period year(int year);
// From the start of the week of `today` on, with no upper bound (the lists' "this week").
APP_EXPORT Period weekFrom(QDate today);
// Everything a store can hold: 1970 up to the year 3000.
APP_EXPORT Period all();

// "يناير" .. "ديسمبر" for 1..12; empty otherwise.
APP_EXPORT QString monthName(int month);
// The short name of a weekday, Monday 1 .. Sunday 7 ("إثنين" .. "أحد"); empty otherwise.
APP_EXPORT QString weekdayName(int dayOfWeek);

}  // namespace Periods

// A chip of a period bar: its key, its Arabic label, and whether it opens a picker instead of setting a filter.
struct APP_EXPORT PeriodChip {
  QString key;
  QString label;
  bool picker = false;

  friend bool operator==(const PeriodChip&, const PeriodChip&) = default;
};

// The date filter of a list (sales history, purchases, expenses) as its controller holds it: a mode with its
// reference day, or a range of days. The chip bars read it and write it only through these rules.
struct APP_EXPORT PeriodFilter {
  // "all", "day", "week", "month", "year", or the range mode ("custom_range" for sales and purchases, "range" for
  // expenses: `rangeMode` says which the list uses).
  QString mode = QStringLiteral("all");
  std::optional<QDate> reference;
  std::optional<QDate> rangeStart;
  std::optional<QDate> rangeEnd;

  static inline const QString kAll = QStringLiteral("all");
  static inline const QString kDay = QStringLiteral("day");
  static inline const QString kWeek = QStringLiteral("week");
  static inline const QString kMonth = QStringLiteral("month");
  static inline const QString kYear = QStringLiteral("year");
  static inline const QString kCustomRange = QStringLiteral("custom_range");
  static inline const QString kRange = QStringLiteral("range");

  static PeriodFilter everything() { return {}; }
  // A mode with its reference day; the range is cleared.
  static PeriodFilter of(const QString& mode, std::optional<QDate> reference);
  // A range of whole days in the given range mode; the reference day is cleared.
  static PeriodFilter between(QDate start, QDate end, const QString& rangeMode = kCustomRange);

  bool isRange() const { return mode == kCustomRange || mode == kRange; }

  // The period the filter keeps at `today`; none when it sets no condition ("all", or a mode without its day).
  std::optional<Period> period(QDate today) const;
  bool keeps(const DateTime& moment, QDate today) const;

  // The chip a bar highlights at `today`: "all", "today", "yesterday", "week", "month", "year", "pick_month",
  // "pick_year", or the range chip key the bar passes ("custom_range" or "pick_range").
  QString activeChip(QDate today, const QString& rangeChip = kCustomRange) const;

  // The filter a chip sets at `today`: "all", "today", "yesterday", "week", "month", "year"; none for a chip that
  // opens a picker instead.
  static std::optional<PeriodFilter> forChip(const QString& chip, QDate today);

  // The nine chips of a bar in their order, the last being the range chip under the key the bar passes.
  static QList<PeriodChip> chips(const QString& rangeChip = kCustomRange);

  // The line that names the period on a report of `records` (indefinite plural: "مبيعات", "مشتريات"), by the chip
  // active at `today`: "مبيعات اليوم", "مبيعات أمس", "مبيعات هذا الأسبوع", "مبيعات هذا الشهر", "مبيعات هذه السنة",
  // a picked day "يوم 2024/03/05", month "شهر 3 / 2024" or year "سنة 2024", a range "الفترة: 2024/01/05 -
  // 2024/02/10"; "كافة المبيعات" only when nothing narrows the list.
  QString subtitle(QDate today, const QString& records) const;

  friend bool operator==(const PeriodFilter&, const PeriodFilter&) = default;
};
