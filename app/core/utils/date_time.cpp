/*
 * Converts between ISO-8601 text, QDateTime and microsecond instants. Parsing first counts the
 * written date and time as if they were UTC, then subtracts the written offset or, without one,
 * the system zone's offset; writing adds the offset and splits the sum into fields. The calendar
 * arithmetic is done here on plain integers, and QDateTime steps in when the offset cache has no
 * answer or the year does not fit four digits. Division rounds down throughout the conversions, so
 * times before 1970 split correctly.
 */
#include "core/utils/date_time.h"

#include "core/clock.h"
#include "core/utils/local_offset_cache.h"

namespace {
constexpr qint64 kMicrosPerMilli = 1000;
constexpr qint64 kMicrosPerSecond = 1000 * kMicrosPerMilli;
constexpr qint64 kSecondsPerDay = 24 * 60 * 60;
constexpr qint64 kMillisPerDay = kSecondsPerDay * 1000;

// Rounds towards minus infinity for a positive divisor, where C++ division rounds towards zero: -1
// by 1000 gives -1, not 0. What remains is then never negative.
qint64 floorDiv(qint64 value, qint64 divisor) {
  const qint64 quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar, and back.
qint64 daysFromCivil(int year, int month, int day) {
  // Years are counted from March, which puts the leap day at the very end; January and February
  // belong to the year before.
  const qint64 y = year - (month <= 2 ? 1 : 0);
  const qint64 era = floorDiv(y, 400);
  const qint64 yearOfEra = y - era * 400;
  // Gives the day within the March-based year, from 0: 1 December is month 9, (153 * 9 + 2) / 5 =
  // 275.
  const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  // A 400-year era has 146097 days. 1970-01-01 has era 4, year 369 and day 306, which sum to
  // 719468, so subtracting that makes it day 0.
  return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear - 719468;
}

struct CivilDate {
  qint64 year;
  int month;
  int day;
};

CivilDate civilFromDays(qint64 days) {
  const qint64 shifted = days + 719468;
  const qint64 era = floorDiv(shifted, 146097);
  const qint64 dayOfEra = shifted - era * 146097;
  // The corrections take out leap days before dividing by 365. On the era's last day, 146096, they
  // leave 145999 and thus year 399; without the last term it would be 400.
  const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Inverts the month formula above: day 275 gives 1377 / 153 = 9, which is December.
  const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1)};
}

bool isLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month must already be 1 to 12, because it indexes the table.
int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Milliseconds since the epoch of a wall-clock time in the system's zone. A time that a spring-forward jump skips
// does not exist locally; it is read with the offset in force before the jump, so it lands just after the jump.
qint64 localWallClockToMillis(qint64 wallSeconds) {
  if (const std::optional<int> offset = LocalOffsetCache::ofWallClock(wallSeconds))
    return (wallSeconds - *offset) * 1000;
  // UTC here only splits the count into date and time fields; the instant itself is not meant.
  const QDateTime asUtc = QDateTime::fromMSecsSinceEpoch(wallSeconds * 1000, Qt::UTC);
  const QDateTime local(asUtc.date(), asUtc.time(), Qt::LocalTime);
  if (local.isValid()) return local.toMSecsSinceEpoch();
  // A full day back outweighs any zone offset, so this lands before the jump. If clocks go from
  // 02:00 at +1 h to 03:00 at +2 h, 02:30 is read at +1 h as 01:30 UTC, shown locally as 03:30.
  const int offsetBefore =
      QDateTime::fromMSecsSinceEpoch(asUtc.toMSecsSinceEpoch() - kMillisPerDay, Qt::LocalTime).offsetFromUtc();
  return asUtc.toMSecsSinceEpoch() - qint64(offsetBefore) * 1000;
}

// Reads ISO-8601 text from left to right, ASCII digits only.
class Reader {
 public:
  explicit Reader(QStringView text) : m_text(text) {}

  // True at the end, or before a line feed that ends the text (as a regular expression's "$" is).
  bool atEnd() const {
    return m_position == m_text.size() || (m_position + 1 == m_text.size() && m_text[m_position] == u'\n');
  }
  char16_t peek() const { return m_position < m_text.size() ? m_text[m_position].unicode() : u'\0'; }
  // Consumes only on a match, so callers can try alternatives in turn.
  bool next(char16_t expected) {
    if (peek() != expected) return false;
    ++m_position;
    return true;
  }
  bool nextIsDigit() const { return peek() >= u'0' && peek() <= u'9'; }
  // On failure the digits already read stay consumed; callers must give up on the text.
  bool digits(int count, int& value) {
    value = 0;
    for (int i = 0; i < count; ++i, ++m_position) {
      if (!nextIsDigit()) return false;
      value = value * 10 + (peek() - u'0');
    }
    return true;
  }
  // Every digit that follows, the first six as microseconds.
  qint64 fractionMicros() {
    qint64 micros = 0;
    // The scale reaches 0 after six digits, so later ones are consumed but add nothing: ".1234567"
    // gives 123456.
    for (qint64 scale = kMicrosPerSecond / 10; nextIsDigit(); ++m_position, scale /= 10)
      micros += scale * (peek() - u'0');
    return micros;
  }

 private:
  QStringView m_text;
  qsizetype m_position = 0;
};

struct IsoText {
  qint64 wallSeconds = 0;  // the written date and time, counted as if they were UTC
  qint64 fractionMicros = 0;
  std::optional<int> offsetSeconds;  // none without a zone designator
};

// The time and zone after the date: hh, hh:mm or hh:mm:ss[.fraction], then optionally Z, +hh, +hhmm or +hh:mm.
bool readTimeAndZone(Reader& reader, int& secondsOfDay, IsoText& result) {
  int hour = 0, minute = 0, second = 0;
  if (!reader.digits(2, hour)) return false;
  if (reader.next(u':')) {
    if (!reader.digits(2, minute)) return false;
    if (reader.next(u':')) {
      if (!reader.digits(2, second)) return false;
      if (reader.next(u'.')) {
        if (!reader.nextIsDigit()) return false;
        result.fractionMicros = reader.fractionMicros();
      }
    }
  }
  // Hour 24 and leap second 60 are refused.
  if (hour > 23 || minute > 59 || second > 59) return false;
  secondsOfDay = (hour * 60 + minute) * 60 + second;
  if (reader.next(u'Z')) {
    result.offsetSeconds = 0;
  } else if (const char16_t sign = reader.peek(); sign == u'+' || sign == u'-') {
    reader.next(sign);
    int offsetHours = 0, offsetMinutes = 0;
    if (!reader.digits(2, offsetHours)) return false;
    const bool colon = reader.next(u':');
    // Minutes are required after a colon and optional otherwise: "+05:30" and "+0530" give 19800,
    // "+05" gives 18000.
    if ((colon || reader.nextIsDigit()) && !reader.digits(2, offsetMinutes)) return false;
    if (offsetHours > 23 || offsetMinutes > 59) return false;
    result.offsetSeconds = (offsetHours * 60 + offsetMinutes) * 60 * (sign == u'-' ? -1 : 1);
  }
  return true;
}

std::optional<IsoText> readIso(QStringView text) {
  Reader reader(text);
  int year = 0, month = 0, day = 0;
  if (!reader.digits(4, year) || !reader.next(u'-') || !reader.digits(2, month) || !reader.next(u'-') ||
      !reader.digits(2, day))
    return std::nullopt;
  IsoText result;
  int secondsOfDay = 0;
  // A "T" or blank commits the text to a time; a date followed by it alone is refused.
  if ((reader.next(u'T') || reader.next(u' ')) && !readTimeAndZone(reader, secondsOfDay, result)) return std::nullopt;
  if (!reader.atEnd()) return std::nullopt;
  // The month is checked before daysInMonth() uses it as an index.
  if (year == 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  result.wallSeconds = daysFromCivil(year, month, day) * kSecondsPerDay + secondsOfDay;
  return result;
}

// Years Qt writes with four digits; others are left to it.
constexpr qint64 kFirstWrittenSecond = -62135596800;  // 0001-01-01
constexpr qint64 kLastWrittenSecond = 253402300799;   // 9999-12-31T23:59:59

// Fills from the right with leading zeros and moves `out` past the field: 7 in three digits is
// "007". Needs a non-negative value; digits beyond the count are lost.
void writeDigits(char16_t*& out, qint64 value, int count) {
  for (int i = count - 1; i >= 0; --i, value /= 10) out[i] = char16_t(u'0' + value % 10);
  out += count;
}
}  // namespace

DateTime DateTime::now() {
  return fromQDateTime(Clock::nowUtc()).toLocal();
}

DateTime DateTime::nowUtc() {
  return fromQDateTime(Clock::nowUtc()).toUtc();
}

DateTime DateTime::fromMicroseconds(qint64 microsecondsSinceEpoch, bool isUtc) {
  return DateTime(microsecondsSinceEpoch, isUtc);
}

DateTime DateTime::fromQDateTime(const QDateTime& dateTime) {
  return DateTime(dateTime.toMSecsSinceEpoch() * kMicrosPerMilli, dateTime.timeSpec() != Qt::LocalTime);
}

std::optional<DateTime> DateTime::parse(QStringView text) {
  const std::optional<IsoText> iso = readIso(text);
  if (!iso) return std::nullopt;
  if (!iso->offsetSeconds)
    return DateTime(localWallClockToMillis(iso->wallSeconds) * kMicrosPerMilli + iso->fractionMicros, false);
  // The offset is subtracted to reach UTC: 12:00+02:00 becomes 10:00.
  return DateTime((iso->wallSeconds - *iso->offsetSeconds) * kMicrosPerSecond + iso->fractionMicros, true);
}

qint64 DateTime::millisecondsSinceEpoch() const {
  return floorDiv(m_micros, kMicrosPerMilli);
}

QDateTime DateTime::toQDateTime() const {
  return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), m_isUtc ? Qt::UTC : Qt::LocalTime);
}

QString DateTime::toIsoString() const {
  const qint64 seconds = floorDiv(m_micros, kMicrosPerSecond);
  const std::optional<int> offset = m_isUtc ? std::optional<int>(0) : LocalOffsetCache::atInstant(seconds);
  const qint64 microsOfMilli = m_micros - millisecondsSinceEpoch() * kMicrosPerMilli;
  // The limits apply to the shifted time, since the offset can carry an instant across a year
  // boundary.
  if (!offset || seconds + *offset < kFirstWrittenSecond || seconds + *offset > kLastWrittenSecond) {
    QString text = toQDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    if (microsOfMilli != 0) text += QStringLiteral("%1").arg(microsOfMilli, 3, 10, QLatin1Char('0'));
    if (m_isUtc) text += u'Z';
    return text;
  }
  const qint64 wallSeconds = seconds + *offset;
  const qint64 secondsOfDay = wallSeconds - floorDiv(wallSeconds, kSecondsPerDay) * kSecondsPerDay;
  const CivilDate date = civilFromDays(floorDiv(wallSeconds, kSecondsPerDay));
  // The longest text, with microseconds and "Z", takes 27 characters.
  char16_t buffer[28];
  char16_t* out = buffer;
  writeDigits(out, date.year, 4);
  *out++ = u'-';
  writeDigits(out, date.month, 2);
  *out++ = u'-';
  writeDigits(out, date.day, 2);
  *out++ = u'T';
  writeDigits(out, secondsOfDay / 3600, 2);
  *out++ = u':';
  writeDigits(out, secondsOfDay / 60 % 60, 2);
  *out++ = u':';
  writeDigits(out, secondsOfDay % 60, 2);
  *out++ = u'.';
  // Counted from the rounded-down second, so it stays within 0 to 999: one microsecond before the
  // epoch ends in 59.999999.
  writeDigits(out, (m_micros - seconds * kMicrosPerSecond) / kMicrosPerMilli, 3);
  if (microsOfMilli != 0) writeDigits(out, microsOfMilli, 3);
  if (m_isUtc) *out++ = u'Z';
  return QString(reinterpret_cast<const QChar*>(buffer), out - buffer);
}
