#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

#include "realtime/row_change.h"

class DatabasePool;
class RealtimeSocket;
class TableColumns;

// Delivers each committed row change to the channels whose feeds it passes. A changed row is read once per reader
// (role and claims) with every distinct filter of that reader's channels in the same query, on the database pool,
// so the work follows the number of readers and filters, not of channels, and never blocks the event loop. Events
// leave in commit order: a change waits until every earlier change has gone out.
class ChangeFanout : public QObject {
 public:
  ChangeFanout(DatabasePool& pool, TableColumns& columns, QObject* parent = nullptr);
  void deliver(const RowChange& change, const QList<QPointer<RealtimeSocket>>& sockets);

 private:
  struct Delivery {
    QPointer<RealtimeSocket> socket;
    QString topic;
    QString joinRef;
    QJsonArray ids;
    QJsonObject record;
  };
  struct Pending {
    RowChange change;
    int readsLeft = 0;
    QJsonArray columns;
    QList<Delivery> deliveries;
  };
  void send();

  DatabasePool& m_pool;
  TableColumns& m_columns;
  qint64 m_lastChange = 0;
  QMap<qint64, Pending> m_pending;  // by arrival, oldest first
};
