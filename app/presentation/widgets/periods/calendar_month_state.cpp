/*
 * Holds a calendar's page, bounds and choice, and tells QML how to draw each day. The page is kept
 * as the first day of its month, so pages compare as plain dates. A choice set from code turns the
 * page to it without a bounds check, while a tap is checked and leaves the page alone. New bounds
 * move the page, not the choice.
 */
#include "presentation/widgets/periods/calendar_month_state.h"

#include "core/clock.h"
#include "core/utils/period.h"

namespace {

QDate firstOfMonth(QDate day) {
  return QDate(day.year(), day.month(), 1);
}

}  // namespace

CalendarMonthState::CalendarMonthState(QObject* parent) : QObject(parent), m_shown(firstOfMonth(Clock::now().date())) {}

QString CalendarMonthState::title() const {
  return Periods::monthName(month()) + u' ' + QString::number(year());
}

bool CalendarMonthState::canGoBack() const {
  // Compares months, not days: with a minimum of 15 March the April page can go back, and the
  // March page cannot.
  return !m_minimum.isValid() || m_shown > firstOfMonth(m_minimum);
}

bool CalendarMonthState::canGoForward() const {
  return !m_maximum.isValid() || m_shown < firstOfMonth(m_maximum);
}

void CalendarMonthState::setBounds(QDate minimum, QDate maximum) {
  if (minimum == m_minimum && maximum == m_maximum) return;
  m_minimum = minimum;
  m_maximum = maximum;
  // Each branch below ends in shownChanged, even when the page stays, because canGoBack and
  // canGoForward depend on the bounds but are notified by that signal.
  emit boundsChanged();
  // The page stays within the bounds.
  if (m_minimum.isValid() && m_shown < firstOfMonth(m_minimum))
    show(m_minimum);
  else if (m_maximum.isValid() && m_shown > firstOfMonth(m_maximum))
    show(m_maximum);
  else
    emit shownChanged();
}

QString CalendarMonthState::minimumText() const {
  return iso(m_minimum);
}

// Empty or unreadable text becomes an invalid date, which opens this side.
void CalendarMonthState::setMinimumText(const QString& text) {
  setBounds(fromIso(text), m_maximum);
}

QString CalendarMonthState::maximumText() const {
  return iso(m_maximum);
}

void CalendarMonthState::setMaximumText(const QString& text) {
  setBounds(m_minimum, fromIso(text));
}

void CalendarMonthState::setRangeMode(bool range) {
  if (range == m_rangeMode) return;
  m_rangeMode = range;
  // The choice of the old mode is dropped, since complete() and kindOf() look only at the fields
  // of the current mode.
  m_selected = m_start = m_end = QDate();
  emit selectionChanged();
}

// An invalid day clears the choice and leaves the page where it is.
void CalendarMonthState::select(QDate day) {
  m_selected = day;
  if (day.isValid()) show(day);
  emit selectionChanged();
}

QString CalendarMonthState::selectedText() const {
  return iso(m_selected);
}

void CalendarMonthState::setSelectedText(const QString& text) {
  select(fromIso(text));
}

// One unreadable end clears the whole range, so no half range is left behind, and the page does
// not move.
void CalendarMonthState::setRange(const QString& startIso, const QString& endIso) {
  const QDate first = fromIso(startIso);
  const QDate last = fromIso(endIso);
  if (first.isValid() && last.isValid()) {
    m_start = std::min(first, last);
    m_end = std::max(first, last);
    show(m_start);
  } else {
    m_start = m_end = QDate();
  }
  emit selectionChanged();
}

QString CalendarMonthState::rangeStartText() const {
  return iso(m_start);
}

QString CalendarMonthState::rangeEndText() const {
  return iso(m_end);
}

bool CalendarMonthState::complete() const {
  return m_rangeMode ? m_start.isValid() && m_end.isValid() : m_selected.isValid();
}

void CalendarMonthState::show(QDate day) {
  const QDate first = firstOfMonth(day);
  if (first == m_shown) return;
  m_shown = first;
  emit shownChanged();
}

void CalendarMonthState::previous() {
  // m_shown is a first day, so adding months never has to shorten the day: from 1 January this
  // gives 1 December of the year before.
  if (canGoBack()) show(m_shown.addMonths(-1));
}

void CalendarMonthState::next() {
  if (canGoForward()) show(m_shown.addMonths(1));
}

bool CalendarMonthState::selectable(int year, int month, int day) const {
  return inBounds(QDate(year, month, day));
}

// In range mode, taps on 10, 5 and 20 give the start 10, then the range 5 to 10, then a new start
// 20 without an end.
QString CalendarMonthState::tap(int year, int month, int day) {
  const QDate date(year, month, day);
  if (!inBounds(date)) return {};
  if (!m_rangeMode) {
    m_selected = date;
  } else if (!m_start.isValid() || m_end.isValid()) {
    m_start = date;
    m_end = QDate();
  } else {
    // The end is computed first because it needs the old start: with 10 and then 5, the reverse
    // order would make both ends 5.
    m_end = std::max(m_start, date);
    m_start = std::min(m_start, date);
  }
  emit selectionChanged();
  return iso(date);
}

CalendarMonthState::DayKind CalendarMonthState::kindOf(int year, int month, int day) const {
  const QDate date(year, month, day);
  // Bounds come before the choice, so a chosen day outside them is drawn as disabled.
  if (!inBounds(date)) return DayKind::Disabled;
  if (!m_rangeMode) return date == m_selected ? DayKind::Selected : DayKind::Plain;
  // A range of one day matches both ends and is drawn as its start.
  if (date == m_start) return DayKind::RangeStart;
  if (date == m_end) return DayKind::RangeEnd;
  if (m_end.isValid() && date > m_start && date < m_end) return DayKind::InRange;
  return DayKind::Plain;
}

QString CalendarMonthState::weekdayName(int qmlDay) {
  // Qt counts Monday 1 to Sunday 7, so only QML's Sunday, 0, needs changing.
  return Periods::weekdayName(qmlDay == 0 ? 7 : qmlDay);
}

QString CalendarMonthState::iso(QDate day) {
  return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

QDate CalendarMonthState::fromIso(const QString& text) {
  return QDate::fromString(text, Qt::ISODate);
}

// A date that does not exist, such as 31 April, is invalid and so refused even when both sides are
// open.
bool CalendarMonthState::inBounds(QDate day) const {
  return day.isValid() && (!m_minimum.isValid() || day >= m_minimum) && (!m_maximum.isValid() || day <= m_maximum);
}
