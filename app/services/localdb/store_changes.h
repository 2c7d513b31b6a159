#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include "app_export.h"

// What the local store tells its readers after it changed: the record tables (products, sales, persons, ...) a
// committed job wrote, once per job, whoever wrote them (a screen's operation, a pull, a realtime flush, a restore, a
// reset). Screens follow it to show what the store holds (ScreenController::reloadOn).
//
// Work made of many jobs that belong together (a pull of every table, a restore) holds the announcements while it
// runs: its tables are told once, when the last hold ends.
class APP_EXPORT StoreChanges : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  class APP_EXPORT Hold {
   public:
    explicit Hold(StoreChanges* changes);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    QPointer<StoreChanges> m_changes;
  };

  void announce(const QStringList& tables);

 signals:
  void tablesChanged(const QStringList& tables);

 private:
  void release();

  int m_holds = 0;
  QSet<QString> m_held;
};
