#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "app_export.h"

class RealtimeClient;

// What a channel's subscription reports: the join was accepted, the server closed the channel, the channel failed
// (refused join, server-side error, lost socket), or the server did not answer the join in time.
enum class ChannelStatus { Subscribed, Closed, ChannelError, TimedOut };

APP_EXPORT QString channelStatusName(ChannelStatus status);

// A feed of row changes of one table; `filter` is the server's "column=op.value" form.
struct APP_EXPORT ChangeFeed {
  QString table;
  QString filter;
  QString event = QStringLiteral("*");
  QString schema = QStringLiteral("public");

  QJsonObject toJson() const;
};

// One row change delivered on a feed.
struct APP_EXPORT RealtimeChange {
  QString schema;
  QString table;
  QString eventType;  // INSERT, UPDATE or DELETE
  QJsonObject record;
  QJsonObject oldRecord;
  QString commitTimestamp;

  static RealtimeChange fromJson(const QJsonObject& data);
};

// One topic ("realtime:" + name) on the realtime socket, made by RealtimeClient::channel. Handlers are registered
// before subscribe(); the join sends them all at once. The channel joins only when subscribe() asks, never again by
// itself: after an error, a time-out or a lost socket its owner removes it and makes a new one when it wants to.
//
// The channel is public, without presence, and its broadcasts are neither acknowledged nor heard by this socket
// itself. The server delivers a store's changes and broadcasts only to sockets of that store, whatever topic a
// client names; a broadcast is still only a hint to pull, never data to trust.
class APP_EXPORT RealtimeChannel : public QObject {
  Q_OBJECT

 public:
  using StatusCallback = std::function<void(ChannelStatus status, const QString& error)>;
  using BroadcastHandler = std::function<void(const QJsonObject& message)>;
  using ChangeHandler = std::function<void(const RealtimeChange& change)>;

  enum class State { Closed, Joining, Joined, Errored };

  const QString& name() const { return m_name; }
  QString topic() const { return QStringLiteral("realtime:") + m_name; }
  State state() const { return m_state; }

  // `message` is the broadcast as it came: {"type":"broadcast","event":...,"payload":{...}}.
  void onBroadcast(QString event, BroadcastHandler handler);
  void onPostgresChanges(ChangeFeed feed, ChangeHandler handler);
  // Joins with the signed-in user's access token; `status` hears every later change of state until the channel is
  // removed.
  void subscribe(StatusCallback status);
  // Sends a broadcast on the joined channel: {"type":"broadcast","event":event,"payload":payload}. Unacknowledged:
  // it is done once the frame is handed to the socket. Throws BackendError when the channel is not joined.
  void sendBroadcast(QString event, QJsonObject payload);

 private:
  friend class RealtimeClient;

  struct Binding {
    ChangeFeed feed;
    ChangeHandler handler;
    qint64 serverId = -1;
  };

  RealtimeChannel(RealtimeClient* client, QString name);

  QCoro::Task<void> join();
  QJsonObject joinPayload(const QByteArray& accessToken) const;
  // A frame of this topic; frames of an earlier join are ignored.
  void handle(const QString& event, const QJsonObject& payload, const QJsonValue& ref, const QJsonValue& joinRef);
  void handleJoinReply(const QJsonObject& payload);
  void handleChange(const QJsonObject& payload);
  void fail(ChannelStatus status, const QString& error);
  void report(ChannelStatus status, const QString& error = {});
  // The socket is gone: a joining or joined channel has failed.
  void socketLost();

  RealtimeClient* m_client;
  QString m_name;
  State m_state = State::Closed;
  QString m_joinRef;
  QList<Binding> m_bindings;
  QList<QPair<QString, BroadcastHandler>> m_broadcastHandlers;
  StatusCallback m_status;
  QTimer m_joinTimeout;
};
