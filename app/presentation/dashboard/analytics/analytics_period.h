#pragma once

#include <QDate>
#include <QString>

#include "app_export.h"
#include "core/utils/period.h"

// The period the analytics read: a preset id and its days. The clock presets ("today", "yesterday", "this_week",
// "this_month", "all") follow the calendar day of each reload; the picked ones ("month", "year", "period") keep the
// days picked. Weeks start on Saturday and days are stepped by the calendar, as everywhere (core/utils/period.h).
struct APP_EXPORT AnalyticsPeriod {
  static inline const QString kAll = QStringLiteral("all");
  static inline const QString kToday = QStringLiteral("today");
  static inline const QString kYesterday = QStringLiteral("yesterday");
  static inline const QString kThisWeek = QStringLiteral("this_week");
  static inline const QString kThisMonth = QStringLiteral("this_month");
  static inline const QString kMonth = QStringLiteral("month");
  static inline const QString kYear = QStringLiteral("year");
  static inline const QString kRange = QStringLiteral("period");

  QString preset = kAll;
  Period period = Periods::all();

  // A clock preset at `today`; any id outside the table reads the last 30 days.
  static AnalyticsPeriod ofPreset(const QString& id, QDate today);
  static AnalyticsPeriod month(int year, int month);
  static AnalyticsPeriod year(int year);
  static AnalyticsPeriod range(QDate first, QDate last);

  bool followsClock() const { return preset != kMonth && preset != kYear && preset != kRange; }
  // The same period worked out again at `today` (a picked one stays).
  AnalyticsPeriod at(QDate today) const { return followsClock() ? ofPreset(preset, today) : *this; }
  QDate firstDay() const { return period.start.date(); }
  // The last whole day of the period.
  QDate lastDay() const;
  // What the chips show: "كامل المدة", "اليوم", "شهر 3/2025", "سنة 2025", ...
  QString label() const;

  friend bool operator==(const AnalyticsPeriod&, const AnalyticsPeriod&) = default;
};
