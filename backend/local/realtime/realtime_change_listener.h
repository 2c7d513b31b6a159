#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

#include "realtime/row_change.h"

struct pg_conn;

// Listens on its own database connection for the row changes the local_realtime triggers announce. A lost
// connection is opened again; changes committed while it was down are not announced.
class RealtimeChangeListener : public QObject {
  Q_OBJECT

 public:
  explicit RealtimeChangeListener(QString connectionInfo, QObject* parent = nullptr);
  ~RealtimeChangeListener() override;

  // Throws PgError when the database cannot be reached.
  void start();

 signals:
  void changed(const RowChange& change);

 private:
  void open();
  void close();
  void readNotifications();

  QString m_connectionInfo;
  pg_conn* m_conn = nullptr;
  std::unique_ptr<QSocketNotifier> m_notifier;
  QTimer m_reconnectTimer;
};
