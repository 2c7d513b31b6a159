/*
 * Steps a number between two limits and formats it with a fixed number of decimals; a press passes
 * the limit test, then the rounding, then the setter, which signals only a real change.
 */
#include "presentation/settings/display/value_stepper.h"

#include <QLocale>
#include <cmath>

ValueStepper::ValueStepper(QObject* parent) : QObject(parent) {}

ValueStepper::ValueStepper(double minimum, double maximum, double step, int decimals, double value, QObject* parent)
    : QObject(parent), m_minimum(minimum), m_maximum(maximum), m_step(step), m_decimals(decimals), m_value(value) {}

void ValueStepper::setValue(double value) {
  if (m_value == value) return;
  m_value = value;
  emit valueChanged();
}

QString ValueStepper::text() const {
  return QLocale::c().toString(m_value, 'f', m_decimals);
}

double ValueStepper::rounded(double value) const {
  // With one decimal, 0.1 + 0.2 = 0.30000000000000004 scales to about 3, rounds to 3 and returns
  // as 0.3.
  const double scale = std::pow(10.0, m_decimals);
  return std::round(value * scale) / scale;
}

void ValueStepper::decrease() {
  if (canDecrease()) setValue(rounded(m_value - m_step));
}

void ValueStepper::increase() {
  if (canIncrease()) setValue(rounded(m_value + m_step));
}
