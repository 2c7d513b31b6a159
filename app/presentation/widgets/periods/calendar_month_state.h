#pragma once

#include <QtQml/qqmlregistration.h>

#include <QDate>
#include <QObject>
#include <QString>

#include "app_export.h"

// One month page of a calendar: the month shown, the days that may be chosen (from `minimumDate` through
// `maximumDate`, both included; an invalid bound leaves that side open) and the choice, a single day or a range of
// days. In range mode the first tap starts a range, the second ends it (a day before the start becomes the start),
// and a third starts a new one. Dates travel to and from QML as ISO text (yyyy-MM-dd) or year, month (1..12) and
// day, so that no time zone shifts a day.
class APP_EXPORT CalendarMonthState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int year READ year NOTIFY shownChanged)
  Q_PROPERTY(int month READ month NOTIFY shownChanged)
  Q_PROPERTY(QString title READ title NOTIFY shownChanged)
  Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY shownChanged)
  Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY shownChanged)
  Q_PROPERTY(QString minimumDate READ minimumText WRITE setMinimumText NOTIFY boundsChanged)
  Q_PROPERTY(QString maximumDate READ maximumText WRITE setMaximumText NOTIFY boundsChanged)
  Q_PROPERTY(bool rangeMode READ rangeMode WRITE setRangeMode NOTIFY selectionChanged)
  Q_PROPERTY(QString selectedDate READ selectedText WRITE setSelectedText NOTIFY selectionChanged)
  Q_PROPERTY(QString rangeStart READ rangeStartText NOTIFY selectionChanged)
  Q_PROPERTY(QString rangeEnd READ rangeEndText NOTIFY selectionChanged)
  // A range has both ends, or a single day is chosen.
  Q_PROPERTY(bool complete READ complete NOTIFY selectionChanged)

 public:
  // How a day of the page is drawn.
  enum class DayKind { Plain, Disabled, Selected, RangeStart, RangeEnd, InRange };
  Q_ENUM(DayKind)

  explicit CalendarMonthState(QObject* parent = nullptr);

  int year() const { return m_shown.year(); }
  int month() const { return m_shown.month(); }
  QString title() const;
  bool canGoBack() const;
  bool canGoForward() const;

  QDate minimum() const { return m_minimum; }
  QDate maximum() const { return m_maximum; }
  void setBounds(QDate minimum, QDate maximum);
  QString minimumText() const;
  void setMinimumText(const QString& iso);
  QString maximumText() const;
  void setMaximumText(const QString& iso);

  bool rangeMode() const { return m_rangeMode; }
  void setRangeMode(bool range);
  QDate selected() const { return m_selected; }
  void select(QDate day);
  QString selectedText() const;
  void setSelectedText(const QString& iso);
  QDate start() const { return m_start; }
  QDate end() const { return m_end; }
  // A range given whole (its ends in either order); the page shows its start.
  Q_INVOKABLE void setRange(const QString& startIso, const QString& endIso);
  QString rangeStartText() const;
  QString rangeEndText() const;
  bool complete() const;

  // Shows the month of that day.
  void show(QDate day);
  Q_INVOKABLE void previous();
  Q_INVOKABLE void next();
  Q_INVOKABLE bool selectable(int year, int month, int day) const;
  // A tap on a day; the day as ISO text, or empty when it lies outside the bounds (and is ignored).
  Q_INVOKABLE QString tap(int year, int month, int day);
  Q_INVOKABLE DayKind kindOf(int year, int month, int day) const;

  // The heading of a weekday column, from the QML day number (Sunday 0 .. Saturday 6).
  Q_INVOKABLE static QString weekdayName(int qmlDay);
  // "2024-02-29".
  static QString iso(QDate day);
  static QDate fromIso(const QString& text);

 signals:
  void shownChanged();
  void boundsChanged();
  void selectionChanged();

 private:
  bool inBounds(QDate day) const;

  QDate m_shown;  // the first day of the month shown
  QDate m_minimum;
  QDate m_maximum;
  bool m_rangeMode = false;
  QDate m_selected;
  QDate m_start;
  QDate m_end;
};
