#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include "app_export.h"

class Navigator;

// The floating calculator's keys: four operations chained left to right without precedence (2 + 3 × 4 = 20), "="
// right after an operator reusing the first number (5 + = gives 10), a division by 0 giving 0, and results written
// as the shortest text that reads back as the same number. Numbers are held as the text typed and read only when
// evaluated; a text that does not read as a number counts as 0. A second decimal point in one number is ignored.
class APP_EXPORT CalculatorEngine : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString display READ display NOTIFY changed)
  Q_PROPERTY(QString firstOperand READ firstOperand NOTIFY changed)
  Q_PROPERTY(QString pendingOperator READ pendingOperator NOTIFY changed)
  // The main line: blank right after an operator key, while the second number is awaited.
  Q_PROPERTY(QString mainText READ mainText NOTIFY changed)
  Q_PROPERTY(bool awaitingOperand READ awaitingOperand NOTIFY changed)

 public:
  static inline const QString kBackspace = QStringLiteral("←");
  static inline const QString kClear = QStringLiteral("AC");
  // The round button's drag bounds: its top-left corner stays within the window less this much.
  static constexpr double kBubbleRightMargin = 60;
  static constexpr double kBubbleBottomMargin = 150;

  using QObject::QObject;

  // Where the copy says it copied; without one it copies quietly.
  void setNavigator(Navigator* navigator);

  QString display() const { return m_display; }
  QString firstOperand() const { return m_firstOperand; }
  QString pendingOperator() const { return m_operator; }
  QString mainText() const { return m_awaitingOperand && !m_justEvaluated ? QString() : m_display; }
  bool awaitingOperand() const { return m_awaitingOperand; }

  // One key: a digit, ".", "+", "-", "×", "÷", "=", "AC" or "←".
  Q_INVOKABLE void press(const QString& key);
  // The display on the clipboard, with the confirmation shown through the navigator when there is one.
  Q_INVOKABLE void copyToClipboard();
  // Where a dragged button lands in a window of that size.
  Q_INVOKABLE static QPointF bubblePosition(double x, double y, double windowWidth, double windowHeight);

  // A result as the display writes it: 3, 2.5, 0.30000000000000004, -0, 1e+21, 1.5e-7, Infinity, NaN.
  static QString resultText(double value);

 signals:
  void changed();

 private:
  void clear();
  void calculate();
  void operation(const QString& key);
  void backspace();
  void digit(const QString& key);

  QPointer<Navigator> m_navigator;
  QString m_display = QStringLiteral("0");
  QString m_firstOperand;
  QString m_operator;
  bool m_awaitingOperand = false;
  bool m_justEvaluated = false;
};
