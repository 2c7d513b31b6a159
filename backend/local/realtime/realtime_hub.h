#pragma once

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "core/http_types.h"
#include "realtime/realtime_channel.h"
#include "realtime/row_change.h"

class PgConnection;
class QWebSocket;
class RealtimeChangeListener;
class RealtimeSocket;
struct ProjectKeys;

// The realtime service at /realtime/v1/websocket: keeps the connected sockets, decides what each token may
// receive, delivers the database's row changes and relays broadcasts between the sockets of one store.
class RealtimeHub : public QObject {
  Q_OBJECT

 public:
  // How the next joins fail, so a client's status handling and back-off can be tested.
  struct JoinFailure {
    enum class Mode { None, Error, Timeout };
    Mode mode = Mode::None;
    int remaining = -1;  // joins still to fail; -1 for every join
    QString reason;
  };

  struct Authorization {
    std::optional<RealtimeAccess> access;
    QString reason;  // why it was refused, as "<ErrorCode>: <text>"
  };

  // Reads go through the server's connection; the change listener opens its own with listenConnectionInfo.
  RealtimeHub(PgConnection& db, const ProjectKeys& keys, QString listenConnectionInfo, QObject* parent = nullptr);
  ~RealtimeHub() override;

  static QString socketPath() { return QStringLiteral("/realtime/v1/websocket"); }

  // Throws PgError when the database cannot be reached.
  void start();
  void accept(std::unique_ptr<QWebSocket> socket);
  // The HTTP side under /realtime/v1: the join-failure switch, for the service key only.
  HttpResponse handleHttp(const HttpRequest& request);

  Authorization authorize(const QByteArray& token);
  // Returns the failure the next join meets and counts it.
  JoinFailure::Mode takeJoinFailure(QString* reason);
  qint64 nextBindingId() { return ++m_lastBindingId; }
  // Empty when every binding names a published table and a usable filter, else the reason.
  QString checkBindings(const RealtimeChannel& channel);
  void relayBroadcast(const RealtimeSocket* sender, const RealtimeChannel& channel, const QJsonObject& payload);

 private:
  void deliver(const RowChange& change);
  // The ids of the channel's bindings that the change passes, and the row as the channel's token reads it.
  QList<qint64> visibleBindings(const RealtimeChannel& channel, const RowChange& change, QJsonObject* record);
  QJsonArray columnsOf(const QString& schema, const QString& table);

  PgConnection& m_db;
  const ProjectKeys& m_keys;
  QString m_listenConnectionInfo;
  RealtimeChangeListener* m_listener = nullptr;
  QList<QPointer<RealtimeSocket>> m_sockets;
  QHash<QString, QJsonArray> m_columns;
  JoinFailure m_joinFailure;
  qint64 m_lastBindingId = 0;
};
