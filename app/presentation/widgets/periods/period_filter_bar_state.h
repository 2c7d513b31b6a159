#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QVariantList>

#include "app_export.h"
#include "core/utils/period.h"

class Navigator;

// The period chip row of a list (sales history, purchases, expenses): the nine chips, the one the list's filter
// lights today, and what a tap does: a quick chip chooses its filter at once, a picker chip opens its picker through
// the navigator and chooses what it confirms (nothing when it is dismissed). The list's owner gives the filter in
// force with setFilter and applies `chosen` to its controller.
class APP_EXPORT PeriodFilterBarState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList chips READ chips NOTIFY styleChanged)
  Q_PROPERTY(QString activeChip READ activeChip NOTIFY filterChanged)

 public:
  enum class Pickers {
    Dialogs,            // sales history: centred month and year dialogs, a range from 2000 to 2100
    Sheets,             // purchases: month and year sheets bounded by today, a range from 2000 to 2100
    SheetsRecentRange,  // expenses: the sheets, and a range from 1 January 2020 through today ("pick_range")
  };

  explicit PeriodFilterBarState(Navigator* navigator, Pickers pickers, QObject* parent = nullptr);
  PeriodFilterBarState(QObject* parent = nullptr);

  void setPickers(Pickers pickers);
  QString rangeChip() const;
  QVariantList chips() const;
  QString activeChip() const;
  const PeriodFilter& filter() const { return m_filter; }
  void setFilter(const PeriodFilter& filter);

  Q_INVOKABLE void tap(const QString& key);
  // Opens the picker of that chip and completes with what it confirmed (none when dismissed).
  QCoro::Task<std::optional<PeriodFilter>> pick(QString key);

 signals:
  void chosen(const PeriodFilter& filter);
  void filterChanged();
  void styleChanged();

 private:
  Navigator* navigator() const;

  Navigator* m_navigator = nullptr;
  Pickers m_pickers = Pickers::Dialogs;
  PeriodFilter m_filter;
};
