#include "core/utils/date_time.h"

#include <QRegularExpression>

#include "core/clock.h"

namespace {
constexpr qint64 kMicrosPerMilli = 1000;
constexpr qint64 kMillisPerDay = 24LL * 60 * 60 * 1000;

qint64 floorDiv(qint64 value, qint64 divisor) {
  const qint64 quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

const QRegularExpression& isoPattern() {
  static const QRegularExpression pattern(
      QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})"
                     "(?:[T ]([0-9]{2})(?::([0-9]{2})(?::([0-9]{2})(?:\\.([0-9]+))?)?)?"
                     "(?:(Z)|([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
  return pattern;
}

int capturedInt(const QRegularExpressionMatch& match, int group) {
  return match.capturedView(group).isEmpty() ? 0 : match.capturedView(group).toInt();
}

// Milliseconds since the epoch of a wall-clock time in the system's zone. A time that a spring-forward jump skips
// does not exist locally; it is read with the offset in force before the jump, so it lands just after the jump.
qint64 localWallClockToMillis(const QDate& date, const QTime& time) {
  const QDateTime local(date, time, Qt::LocalTime);
  if (local.isValid()) return local.toMSecsSinceEpoch();
  const qint64 asUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
  const int offsetBefore = QDateTime::fromMSecsSinceEpoch(asUtc - kMillisPerDay, Qt::LocalTime).offsetFromUtc();
  return asUtc - qint64(offsetBefore) * 1000;
}
}  // namespace

DateTime DateTime::now() {
  return fromQDateTime(Clock::now()).toLocal();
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
  const QRegularExpressionMatch match = isoPattern().match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QDate date(capturedInt(match, 1), capturedInt(match, 2), capturedInt(match, 3));
  const QTime time(capturedInt(match, 4), capturedInt(match, 5), capturedInt(match, 6));
  if (!date.isValid() || !time.isValid()) return std::nullopt;

  QString fraction = match.captured(7).left(6);
  const qint64 fractionMicros = fraction.isEmpty() ? 0 : fraction.leftJustified(6, u'0').toLongLong();

  const bool hasZone = match.hasCaptured(8) || match.hasCaptured(9);
  if (!hasZone) {
    return DateTime(localWallClockToMillis(date, time) * kMicrosPerMilli + fractionMicros, false);
  }
  int offsetSeconds = 0;
  if (match.hasCaptured(9)) {
    const int hours = capturedInt(match, 10);
    const int minutes = capturedInt(match, 11);
    if (hours > 23 || minutes > 59) return std::nullopt;
    offsetSeconds = (hours * 60 + minutes) * 60 * (match.capturedView(9) == u"-" ? -1 : 1);
  }
  const qint64 wallMillis = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
  return DateTime((wallMillis - qint64(offsetSeconds) * 1000) * kMicrosPerMilli + fractionMicros, true);
}

qint64 DateTime::millisecondsSinceEpoch() const {
  return floorDiv(m_micros, kMicrosPerMilli);
}

QDateTime DateTime::toQDateTime() const {
  return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), m_isUtc ? Qt::UTC : Qt::LocalTime);
}

QString DateTime::toIsoString() const {
  QString text = toQDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
  const qint64 microsOfMilli = m_micros - millisecondsSinceEpoch() * kMicrosPerMilli;
  if (microsOfMilli != 0) text += QStringLiteral("%1").arg(microsOfMilli, 3, 10, QLatin1Char('0'));
  if (m_isUtc) text += u'Z';
  return text;
}
