#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include "app_export.h"

// The month and year pickers of a period bar while they are open: the year shown, stepped one at a time, and the
// month chosen. The dialogs are unbounded unless told otherwise; the sheets (`bounded`) never step past the current
// year, grey the months after the current one while it shows, and offer the current year and the five before it as
// tiles. A month chosen in an earlier year stays chosen when the current year shows. A `minimumYear` stops the
// stepping below it; a reference outside the bounds opens at the nearest month inside them.
class APP_EXPORT PeriodPickerState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool bounded READ bounded WRITE setBounded NOTIFY changed)
  Q_PROPERTY(int year READ year NOTIFY changed)
  Q_PROPERTY(int chosenMonth READ chosenMonth NOTIFY changed)
  Q_PROPERTY(bool canRaise READ canRaise NOTIFY changed)
  Q_PROPERTY(int minimumYear READ minimumYear WRITE setMinimumYear NOTIFY changed)
  Q_PROPERTY(bool canLower READ canLower NOTIFY changed)
  Q_PROPERTY(int currentYear READ currentYear CONSTANT)
  Q_PROPERTY(QStringList monthNames READ monthNames CONSTANT)
  Q_PROPERTY(QVariantList recentYears READ recentYears CONSTANT)
  // The sheet's confirming button: "عرض " + month + " " + year.
  Q_PROPERTY(QString showText READ showText NOTIFY changed)
  // The first day of the chosen month, ISO text.
  Q_PROPERTY(QString monthDate READ monthDate NOTIFY changed)

 public:
  explicit PeriodPickerState(QObject* parent = nullptr);

  bool bounded() const { return m_bounded; }
  void setBounded(bool bounded);
  int year() const { return m_year; }
  int chosenMonth() const { return m_month; }
  bool canRaise() const;
  int minimumYear() const { return m_minimumYear; }
  // 0: no lower bound.
  void setMinimumYear(int year);
  bool canLower() const { return m_year > m_minimumYear; }
  int currentYear() const { return m_today.year(); }
  static QStringList monthNames();
  QVariantList recentYears() const;
  QString showText() const;
  QString monthDate() const;

  // Opens at the year and month of `referenceIso` (ISO text), or at the current ones when it is empty.
  Q_INVOKABLE void start(const QString& referenceIso);
  Q_INVOKABLE void lower();
  Q_INVOKABLE void raise();
  Q_INVOKABLE bool monthEnabled(int month) const;
  Q_INVOKABLE void choose(int month);
  // 1 January of that year, ISO text.
  Q_INVOKABLE static QString yearDate(int year);

 signals:
  void changed();

 private:
  QDate m_today;
  bool m_bounded = false;
  int m_minimumYear = 0;
  int m_year;
  int m_month;
};
