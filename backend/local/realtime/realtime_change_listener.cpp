/*
 * Turns Postgres notifications into changed signals on the event loop. open sends a listen command
 * over a libpq connection and watches its socket, and readNotifications runs when bytes arrive.
 * After a lost connection the single-shot timer retries open until it succeeds, whereas a failure
 * of the first open goes to the caller of start.
 */
#include "realtime/realtime_change_listener.h"

#include <libpq-fe.h>

#include <QJsonDocument>

#include "core/logging.h"
#include "core/pg_connection.h"

namespace {
constexpr int kReconnectDelayMs = 1000;
}

RealtimeChangeListener::RealtimeChangeListener(QString connectionInfo, QObject* parent)
    : QObject(parent), m_connectionInfo(std::move(connectionInfo)) {
  m_reconnectTimer.setSingleShot(true);
  m_reconnectTimer.setInterval(kReconnectDelayMs);
  connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
    try {
      open();
    } catch (const PgError& error) {
      qCWarning(lcServerRealtime).noquote() << "[RealtimeChangeListener] database still unreachable:" << error.message;
      m_reconnectTimer.start();
    }
  });
}

RealtimeChangeListener::~RealtimeChangeListener() {
  close();
}

void RealtimeChangeListener::start() {
  open();
}

void RealtimeChangeListener::open() {
  close();
  m_conn = PQconnectdb(m_connectionInfo.toUtf8().constData());
  PGresult* listen = PQstatus(m_conn) == CONNECTION_OK ? PQexec(m_conn, "listen local_realtime") : nullptr;
  const bool ok = listen && PQresultStatus(listen) == PGRES_COMMAND_OK;
  PQclear(listen);
  if (!ok) {
    // Copied before close, which frees the connection that owns the message.
    const QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    close();
    throw PgError(QStringLiteral("08006"), message, {}, {});
  }
  m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_conn), QSocketNotifier::Read);
  connect(m_notifier.get(), &QSocketNotifier::activated, this, &RealtimeChangeListener::readNotifications);
}

void RealtimeChangeListener::close() {
  // The notifier goes first, because it watches the socket that PQfinish closes.
  m_notifier.reset();
  if (m_conn) {
    PQfinish(m_conn);
    m_conn = nullptr;
  }
}

void RealtimeChangeListener::readNotifications() {
  if (!PQconsumeInput(m_conn)) {
    qCWarning(lcServerRealtime).noquote()
        << "[RealtimeChangeListener] connection lost:" << QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    close();
    m_reconnectTimer.start();
    return;
  }
  // One read can bring several notifications, and the socket does not signal again for those
  // already buffered, so the loop drains them all.
  while (PGnotify* notify = PQnotifies(m_conn)) {
    const QJsonDocument message = QJsonDocument::fromJson(QByteArray(notify->extra));
    PQfreemem(notify);
    if (message.isObject()) emit changed(RowChange::fromMap(message.object()));
  }
}
