#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <optional>

#include "app_export.h"

class AnalyticsController;
class LocalRepository;
class Navigator;

// The period chips of the report screens over the analytics controller: the eight chips, the one its preset lights,
// and what a tap does. A clock chip sets its preset; a picker chip opens its picker through the navigator, bounded
// from the earliest pickable day (1 January 2020, or of the year of the store's oldest record when that is older)
// to today (the range of the supplier report up to a year ahead), opened on the current period brought inside the
// bounds; dismissing it changes nothing. Every tap acts, also on the chip already lit.
class APP_EXPORT ReportPeriodBar : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Its screen's state owns it")
  Q_PROPERTY(QVariantList chips READ chips CONSTANT)
  Q_PROPERTY(QString activeChip READ activeChip NOTIFY activeChipChanged)

 public:
  enum class RangeEnd { Today, YearAhead };

  ReportPeriodBar(AnalyticsController* controller, Navigator* navigator, LocalRepository* repository, RangeEnd rangeEnd,
                  QObject* parent);

  static QVariantList chips();
  QString activeChip() const;

  QDate latestRangeDay() const;
  // 1 January 2020, or 1 January of the year of `firstRecordDay` when that is older.
  static QDate earliestPickable(std::optional<QDate> firstRecordDay);
  // The earliest pickable day of the store: its oldest sale, purchase, expense or vault row is read when a picker
  // first opens.
  static QCoro::Task<QDate> readEarliestDay(LocalRepository* repository);

  Q_INVOKABLE void tap(const QString& key);
  // Completes once the period chosen is set and its figures are read; false when a picker was dismissed.
  QCoro::Task<bool> choose(QString key);

 signals:
  void activeChipChanged();
  void periodChosen();

 private:
  QCoro::Task<bool> pick(QString key);

  QPointer<AnalyticsController> m_controller;
  QPointer<Navigator> m_navigator;
  LocalRepository* m_repository;
  RangeEnd m_rangeEnd;
  std::optional<QDate> m_earliestDay;
};
