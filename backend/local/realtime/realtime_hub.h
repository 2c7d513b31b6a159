#pragma once

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "core/http_types.h"
#include "realtime/change_fanout.h"
#include "realtime/joined_channel.h"
#include "realtime/row_change.h"
#include "realtime/table_columns.h"

class DatabasePool;
class PgConnection;
class QWebSocket;
class RealtimeChangeListener;
class RealtimeSocket;
struct ProjectKeys;

// The realtime service at /realtime/v1/websocket: keeps the connected sockets, decides what each token may
// receive, has the database's row changes delivered and relays broadcasts between the sockets of one store. It
// lives on the event loop; what needs the database runs on the pool and comes back.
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

  // What a join's (or a token refresh's) checks found.
  struct JoinCheck {
    Authorization authorization;
    QString feedError;  // empty when every feed names a published table and a usable filter
  };

  // Reads go through the pool; the change listener opens its own connection with listenConnectionInfo.
  RealtimeHub(DatabasePool& pool, const ProjectKeys& keys, QString listenConnectionInfo, QObject* parent = nullptr);
  ~RealtimeHub() override;

  static QString socketPath() { return QStringLiteral("/realtime/v1/websocket"); }

  // Throws PgError when the database cannot be reached.
  void start();
  void accept(std::unique_ptr<QWebSocket> socket);
  // The HTTP side under /realtime/v1: the join-failure switch, for the service key only.
  HttpBodyLimit admit(const HttpRequest& head) const;
  HttpResponse handleHttp(const HttpRequest& request);

  // Checks a token and, when it is good, the feeds; `done` runs on the event loop unless `context` is gone by then.
  void checkJoin(const QByteArray& token, const QList<PostgresChangeBinding>& feeds, QObject* context,
                 std::function<void(JoinCheck)> done);
  // Returns the failure the next join meets and counts it.
  JoinFailure::Mode takeJoinFailure(QString* reason);
  qint64 nextBindingId() { return ++m_lastBindingId; }
  void relayBroadcast(const RealtimeSocket* sender, const JoinedChannel& channel, const QJsonObject& payload);

 private:
  void deliver(const RowChange& change);
  Authorization authorize(const QByteArray& token, PgConnection& db) const;
  QString checkFeeds(const QList<PostgresChangeBinding>& feeds, PgConnection& db);

  DatabasePool& m_pool;
  const ProjectKeys& m_keys;
  QString m_listenConnectionInfo;
  RealtimeChangeListener* m_listener = nullptr;
  QList<QPointer<RealtimeSocket>> m_sockets;
  TableColumns m_columns;
  ChangeFanout m_fanout;
  JoinFailure m_joinFailure;
  qint64 m_lastBindingId = 0;
};
