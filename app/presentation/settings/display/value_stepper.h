#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

#include "app_export.h"

// The working copy of a stepper sheet: minus works while the value is above the minimum, plus while it is below the
// maximum, each by one step; a press outside the limits does nothing. The limits test the working value, so a
// stored value outside the range can be moved back into it but never further out. Nothing is stored here: the
// sheet's save button hands `value` to its setter.
class APP_EXPORT ValueStepper : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double minimum MEMBER m_minimum NOTIFY limitsChanged)
  Q_PROPERTY(double maximum MEMBER m_maximum NOTIFY limitsChanged)
  Q_PROPERTY(double step MEMBER m_step NOTIFY limitsChanged)
  // Fractional digits shown: 0 for whole numbers, 1 for the font size.
  Q_PROPERTY(int decimals MEMBER m_decimals NOTIFY limitsChanged)
  Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
  Q_PROPERTY(QString text READ text NOTIFY valueChanged)
  Q_PROPERTY(bool canDecrease READ canDecrease NOTIFY valueChanged)
  Q_PROPERTY(bool canIncrease READ canIncrease NOTIFY valueChanged)

 public:
  explicit ValueStepper(QObject* parent = nullptr);
  ValueStepper(double minimum, double maximum, double step, int decimals, double value, QObject* parent = nullptr);

  double value() const { return m_value; }
  void setValue(double value);
  QString text() const;
  bool canDecrease() const { return m_value > m_minimum; }
  bool canIncrease() const { return m_value < m_maximum; }

  Q_INVOKABLE void decrease();
  Q_INVOKABLE void increase();

 signals:
  void limitsChanged();
  void valueChanged();

 private:
  // Kept to the shown digits, so that repeated steps of 0.5 never drift.
  double rounded(double value) const;

  double m_minimum = 0;
  double m_maximum = 0;
  double m_step = 1;
  int m_decimals = 0;
  double m_value = 0;
};
