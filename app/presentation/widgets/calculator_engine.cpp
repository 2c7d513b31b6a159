/*
 * Runs a four-function calculator one key at a time, with its numbers kept as text. press() passes
 * the key to one handler and then signals the change. An operator stores the display as first
 * operand and sets m_awaitingOperand, so that the next digit starts a new number. A further
 * operator or "=" computes the pending pair, so sums run from left to right without precedence,
 * and the result goes back to the display as text.
 */
#include "presentation/widgets/calculator_engine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "presentation/frame/navigator.h"

namespace {
const QStringList kOperators{QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("×"), QStringLiteral("÷")};

// Text that does not parse counts as 0, such as the "-" left when backspace shortens "-5".
double valueOf(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok ? value : 0;
}
}  // namespace

QString CalculatorEngine::resultText(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  // Negative zero equals 0, so only its sign bit tells the two apart.
  if (value == 0) return std::signbit(value) ? QStringLiteral("-0") : QStringLiteral("0");
  // The shortest round-trip digits and their exponent, then written plainly between 1e-6 and 1e21.
  char buffer[64];
  // Only the magnitude is converted; the minus sign is put back at the end. 1234.5 gives
  // "1.2345e+03", hence digits "12345" and exponent 3, written as "1234" + "." + "5".
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::scientific).ptr;
  const std::string scientific(buffer, end);
  const auto e = scientific.find('e');
  std::string digits = scientific.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int exponent = std::stoi(scientific.substr(e + 1));
  std::string text;
  if (exponent >= 21 || exponent < -6) {
    text = digits.substr(0, 1);
    // Appended in place: GCC 12 takes a literal's insertion before a temporary text for overlapping copies.
    if (digits.size() > 1) text.append(".").append(digits, 1);
    text += exponent < 0 ? "e-" : "e+";
    text += std::to_string(std::abs(exponent));
  } else if (exponent < 0) {
    // 0.05 has the digit "5" and exponent -2, so one zero goes between the point and the digit.
    text = "0." + std::string(size_t(-exponent - 1), '0') + digits;
  } else if (size_t(exponent) + 1 >= digits.size()) {
    // A whole number is filled up with zeros: 1200 has digits "12" and exponent 3, so 4 - 2 = 2
    // zeros follow.
    text = digits + std::string(size_t(exponent) + 1 - digits.size(), '0');
  } else {
    text = digits.substr(0, size_t(exponent) + 1) + "." + digits.substr(size_t(exponent) + 1);
  }
  return (value < 0 ? QStringLiteral("-") : QString()) + QString::fromStdString(text);
}

void CalculatorEngine::press(const QString& key) {
  if (key == kClear)
    clear();
  else if (key == QLatin1String("="))
    calculate();
  else if (kOperators.contains(key))
    operation(key);
  else if (key == kBackspace)
    backspace();
  else
    digit(key);
  emit changed();
}

void CalculatorEngine::clear() {
  m_display = QStringLiteral("0");
  m_firstOperand.clear();
  m_operator.clear();
  m_awaitingOperand = false;
  m_justEvaluated = false;
}

// Without a pending operator nothing happens, so a repeated "=" keeps the result. The second
// operand is whatever the display shows: 7 + = gives 14. Division by zero gives 0.
void CalculatorEngine::calculate() {
  if (m_operator.isEmpty() || m_firstOperand.isEmpty()) return;
  const double a = valueOf(m_firstOperand);
  const double b = valueOf(m_display);
  double result = 0;
  if (m_operator == QLatin1String("+"))
    result = a + b;
  else if (m_operator == QLatin1String("-"))
    result = a - b;
  else if (m_operator == u"×")
    result = a * b;
  else
    result = b != 0 ? a / b : 0;
  m_display = resultText(result);
  m_firstOperand.clear();
  m_operator.clear();
  m_awaitingOperand = true;
  m_justEvaluated = true;
}

void CalculatorEngine::operation(const QString& key) {
  // 2 + 3 × first computes 5, so a following 4 = gives 20. An operator pressed right after another
  // only replaces it: 2 + × 3 = gives 6.
  if (!m_operator.isEmpty() && !m_awaitingOperand) calculate();
  m_firstOperand = m_display;
  m_operator = key;
  m_awaitingOperand = true;
  m_justEvaluated = false;
}

// The last character turns into "0" instead of vanishing, so the display is not left empty and a
// digit typed next replaces the zero.
void CalculatorEngine::backspace() {
  if (m_display.size() < 2)
    m_display = QStringLiteral("0");
  else
    m_display.chop(1);
}

void CalculatorEngine::digit(const QString& key) {
  if (m_display != QLatin1String("0") && !m_awaitingOperand) {
    // A second point would make the number unreadable, and so count as 0.
    if (key == QLatin1String(".") && m_display.contains(QLatin1Char('.'))) return;
    m_display += key;
  } else {
    m_display = key;
    m_awaitingOperand = false;
    m_justEvaluated = false;
  }
}

void CalculatorEngine::setNavigator(Navigator* navigator) {
  m_navigator = navigator;
}

void CalculatorEngine::copyToClipboard() {
  QGuiApplication::clipboard()->setText(m_display);
  if (m_navigator)
    m_navigator->showSnackbar({.title = QStringLiteral("تم النسخ"),
                               .message = QStringLiteral("تم نسخ الناتج (") + m_display + QStringLiteral(") للحافظة"),
                               .tone = SnackbarRequest::Tone::Success,
                               .durationMs = 1000});
}

QPointF CalculatorEngine::bubblePosition(double x, double y, double windowWidth, double windowHeight) {
  // The inner max keeps the upper limit from falling below 0, which std::clamp does not allow; a
  // window smaller than the margin puts the bubble at 0.
  return {std::clamp(x, 0.0, std::max(0.0, windowWidth - kBubbleRightMargin)),
          std::clamp(y, 0.0, std::max(0.0, windowHeight - kBubbleBottomMargin))};
}
