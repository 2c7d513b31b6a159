#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QWebSocket>
#include <memory>

#include "realtime/realtime_channel.h"

class RealtimeHub;

// One websocket client speaking the Phoenix channel protocol (JSON frames, version 1.0.0): heartbeats, joins with
// their change feeds, leaves, broadcasts and token refreshes. What needs the database or the other sockets is
// asked of the hub.
class RealtimeSocket : public QObject {
  Q_OBJECT

 public:
  // defaultToken authorises joins that carry no access_token: the project key, or a bearer token of the handshake.
  RealtimeSocket(std::unique_ptr<QWebSocket> socket, QByteArray defaultToken, RealtimeHub& hub);

  const QHash<QString, RealtimeChannel>& channels() const { return m_channels; }
  void push(const QString& topic, const QString& event, const QJsonObject& payload,
            const QJsonValue& joinRef = QJsonValue::Null);
  // Ends a channel whose token has expired, as a hosted server does: a system error, then phx_close.
  void expireChannel(const QString& topic);

 signals:
  void closed();

 private:
  void handleFrame(const QString& text);
  void handleJoin(const QString& topic, const QJsonObject& payload, const QJsonValue& ref);
  void handleAccessToken(RealtimeChannel& channel, const QJsonObject& payload);
  void reply(const QString& topic, const QJsonValue& ref, const QJsonValue& joinRef, const QString& status,
             const QJsonObject& response);
  void sendSystem(const QString& topic, const QString& extension, const QString& status, const QString& message);
  void closeChannel(const QString& topic);

  std::unique_ptr<QWebSocket> m_socket;
  QByteArray m_defaultToken;
  RealtimeHub& m_hub;
  QHash<QString, RealtimeChannel> m_channels;
};
