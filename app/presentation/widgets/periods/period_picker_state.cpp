/*
 * Keeps the year and month an open period picker shows. start settles the opening month, lower and
 * raise step the year, choose sets the month, and `changed` tells the view to read the properties
 * again. Today is read once, at construction, so the bounds do not move while the picker lives.
 */
#include "presentation/widgets/periods/period_picker_state.h"

#include <QDate>

#include "core/clock.h"
#include "core/utils/period.h"

namespace {
constexpr int kRecentYears = 6;
}

PeriodPickerState::PeriodPickerState(QObject* parent)
    : QObject(parent), m_today(Clock::now().date()), m_year(m_today.year()), m_month(m_today.month()) {}

// Changing a bound leaves the shown year and month alone; only start pulls them inside, so bounds
// are to be set before it.
void PeriodPickerState::setBounded(bool bounded) {
  if (bounded == m_bounded) return;
  m_bounded = bounded;
  emit changed();
}

void PeriodPickerState::setMinimumYear(int year) {
  if (year == m_minimumYear) return;
  m_minimumYear = year;
  emit changed();
}

bool PeriodPickerState::canRaise() const {
  return !m_bounded || m_year < m_today.year();
}

QStringList PeriodPickerState::monthNames() {
  QStringList names;
  for (int month = 1; month <= 12; ++month) names << Periods::monthName(month);
  return names;
}

QVariantList PeriodPickerState::recentYears() const {
  QVariantList years;
  // With today in 2025 this gives 2025 down to 2020.
  for (int back = 0; back < kRecentYears; ++back) years << m_today.year() - back;
  return years;
}

QString PeriodPickerState::showText() const {
  return QStringLiteral("عرض ") + Periods::monthName(m_month) + u' ' + QString::number(m_year);
}

QString PeriodPickerState::monthDate() const {
  return QDate(m_year, m_month, 1).toString(Qt::ISODate);
}

void PeriodPickerState::start(const QString& referenceIso) {
  const QDate reference = QDate::fromString(referenceIso, Qt::ISODate);
  QDate shown = reference.isValid() ? reference : m_today;
  if (m_bounded && shown > m_today) shown = m_today;
  // Tested last, so the lowest year wins over the other limits: with a minimum of 2020, a
  // reference in July 2018 opens at January 2020.
  if (shown.year() < m_minimumYear) shown = QDate(m_minimumYear, 1, 1);
  m_year = shown.year();
  m_month = shown.month();
  emit changed();
}

void PeriodPickerState::lower() {
  if (!canLower()) return;
  --m_year;
  emit changed();
}

void PeriodPickerState::raise() {
  if (!canRaise()) return;
  ++m_year;
  emit changed();
}

bool PeriodPickerState::monthEnabled(int month) const {
  // With today in May 2025, a bounded picker showing 2025 enables months 1 to 5, and one showing
  // 2024 enables all twelve.
  return !m_bounded || m_year < m_today.year() || month <= m_today.month();
}

void PeriodPickerState::choose(int month) {
  if (month < 1 || month > 12 || !monthEnabled(month)) return;
  m_month = month;
  emit changed();
}

QString PeriodPickerState::yearDate(int year) {
  return QDate(year, 1, 1).toString(Qt::ISODate);
}
