#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <compare>
#include <optional>

#include "app_export.h"

// A point in time as the records keep it: the instant, to the microsecond, and whether it is a UTC time or a
// local time. Times made on this device are local; times read from text with a zone designator are UTC. Two
// values compare by their instants, whichever form they are in.
class APP_EXPORT DateTime {
 public:
  static DateTime now();     // the local time now
  static DateTime nowUtc();  // the UTC time now
  static DateTime fromMicroseconds(qint64 microsecondsSinceEpoch, bool isUtc);
  // A UTC time for a QDateTime in UTC or with an offset or zone, else a local time.
  static DateTime fromQDateTime(const QDateTime& dateTime);

  // ISO-8601: YYYY-MM-DD, optionally "T" or a blank and hh, hh:mm or hh:mm:ss with an optional fraction (digits
  // beyond microseconds are dropped), after a time optionally "Z" or an offset (+hh:mm, +hhmm, +hh). With a zone
  // designator the result is UTC, without one it is local. None for any other text, or for a date that does not exist.
  static std::optional<DateTime> parse(QStringView text);

  // YYYY-MM-DDTHH:MM:SS.mmm, then three digits of microseconds when they are not zero, then "Z" for UTC.
  QString toIsoString() const;

  bool isUtc() const { return m_isUtc; }
  qint64 microsecondsSinceEpoch() const { return m_micros; }
  qint64 millisecondsSinceEpoch() const;  // rounded down
  DateTime toUtc() const { return fromMicroseconds(m_micros, true); }
  DateTime toLocal() const { return fromMicroseconds(m_micros, false); }
  // The same instant as a QDateTime in UTC or local time (milliseconds, rounded down).
  QDateTime toQDateTime() const;

  friend bool operator==(const DateTime& a, const DateTime& b) { return a.m_micros == b.m_micros; }
  friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) { return a.m_micros <=> b.m_micros; }

 private:
  DateTime(qint64 micros, bool isUtc) : m_micros(micros), m_isUtc(isUtc) {}

  qint64 m_micros;
  bool m_isUtc;
};
