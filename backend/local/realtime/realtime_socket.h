#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSet>
#include <QWebSocket>
#include <memory>

#include "realtime/joined_channel.h"
#include "realtime/realtime_hub.h"

// One websocket client speaking the Phoenix channel protocol (JSON frames, version 1.0.0): heartbeats, joins with
// their change feeds, leaves, broadcasts and token refreshes. What needs the database or the other sockets is
// asked of the hub. Frames are handled in the order they came: while a join or a token refresh waits for the
// database, later frames wait with it.
class RealtimeSocket : public QObject {
  Q_OBJECT

 public:
  // A socket holds at most this many channels; hosted projects allow as many per client.
  static constexpr int kMaxChannels = 100;

  // defaultToken authorises joins that carry no access_token: the project key, or a bearer token of the handshake.
  RealtimeSocket(std::unique_ptr<QWebSocket> socket, QByteArray defaultToken, RealtimeHub& hub);

  const QHash<QString, JoinedChannel>& channels() const { return m_channels; }
  void push(const QString& topic, const QString& event, const QJsonObject& payload,
            const QJsonValue& joinRef = QJsonValue::Null);
  // Ends a channel whose token has expired, as a hosted server does: a system error, then phx_close.
  void expireChannel(const QString& topic);

 signals:
  void closed();

 private:
  struct Frame {
    QString topic;
    QString event;
    QJsonObject payload;
    QJsonValue ref;
    QJsonValue joinRef;
  };

  void receive(const QString& text);
  void handleWaiting();
  void handle(const Frame& frame);
  void handleJoin(const Frame& frame);
  void finishJoin(const Frame& frame, JoinedChannel channel, QJsonArray replyFeeds, QString feedError,
                  const RealtimeHub::JoinCheck& check);
  void handleAccessToken(const QString& topic, const QJsonObject& payload);
  void reply(const QString& topic, const QJsonValue& ref, const QJsonValue& joinRef, const QString& status,
             const QJsonObject& response);
  void sendSystem(const QString& topic, const QString& extension, const QString& status, const QString& message);
  void closeChannel(const QString& topic);

  std::unique_ptr<QWebSocket> m_socket;
  QByteArray m_defaultToken;
  RealtimeHub& m_hub;
  QHash<QString, JoinedChannel> m_channels;
  QList<Frame> m_waiting;  // frames that came while the database was being asked
  bool m_busy = false;
  QSet<QString> m_joining;  // topics of waiting joins, counted against the channel limit
};
