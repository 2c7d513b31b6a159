#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <chrono>
#include <memory>

#include "app_export.h"
#include "services/backend/realtime_channel.h"

class AuthClient;
class BackendTransport;

// The backend's realtime service: one websocket to /realtime/v1/websocket with the project key, speaking the
// Phoenix channel protocol in JSON frames (version 1.0.0), and the channels joined on it.
//
// The socket opens with the first channel that subscribes and closes cleanly when the last one is removed. A
// heartbeat goes out every kHeartbeatInterval; one still unanswered when the next is due means the connection is
// dead, and the socket is dropped. After a drop it opens again on its own (after 1, 2, 5, then every 10 seconds)
// while channels remain; those channels report ChannelError and stay down until their owner joins again.
// Joins carry the signed-in user's access token; a renewed token is sent to every joined channel, so a session
// renewal keeps the channels.
class APP_EXPORT RealtimeClient : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kHeartbeatInterval{25000};
  // How long a join waits for the server's answer.
  static constexpr std::chrono::milliseconds kPushTimeout{10000};

  RealtimeClient(BackendTransport* transport, AuthClient* auth, QObject* parent = nullptr);
  ~RealtimeClient() override;

  // A new channel "realtime:" + name, owned by this client until removeChannel.
  RealtimeChannel* channel(QString name);
  QList<RealtimeChannel*> channels() const;
  // Leaves the channel and forgets it at once, without reporting a status; the socket closes when it was the last.
  void removeChannel(RealtimeChannel* channel);
  bool isConnected() const { return socketState() == QAbstractSocket::ConnectedState; }

  // The websocket address for the project address and key.
  static QUrl socketUrl(const QString& projectUrl, const QString& apiKey);
  // The wait before reopening the socket after its attempt-th consecutive drop (1-based).
  static std::chrono::milliseconds reconnectDelay(int attempt);

  // Shorter intervals for tests of the heartbeat and the time-outs.
  void setHeartbeatInterval(std::chrono::milliseconds interval);
  void setPushTimeout(std::chrono::milliseconds timeout) { m_pushTimeout = timeout; }
  std::chrono::milliseconds pushTimeout() const { return m_pushTimeout; }

 signals:
  void connected();
  void disconnected();
  void heartbeatAnswered();

 private:
  friend class RealtimeChannel;

  AuthClient* auth() const { return m_auth; }
  QString nextRef();
  // Sends a frame, or keeps it until the socket is open (opening it when needed).
  void push(const QString& topic, const QString& event, const QJsonObject& payload, const QString& ref,
            const QJsonValue& joinRef);
  QAbstractSocket::SocketState socketState() const;
  // The socket, made at its first opening: making one readies the system's secure transport, which a start that
  // never reaches the backend need not wait for.
  QWebSocket& socket();
  void open();
  void closeIdleSocket();
  void socketStateChanged(QAbstractSocket::SocketState state);
  void socketOpened();
  void socketClosed();
  void receive(const QString& text);
  void beat();
  void sendAccessToken();

  BackendTransport* m_transport;
  AuthClient* m_auth;
  std::unique_ptr<QWebSocket> m_socket;
  QList<QPointer<RealtimeChannel>> m_channels;
  QStringList m_sendBuffer;
  QTimer m_heartbeat;
  QTimer m_reconnect;
  QString m_pendingHeartbeat;
  int m_drops = 0;
  quint64 m_lastRef = 0;
  bool m_closing = false;
  QAbstractSocket::SocketState m_state = QAbstractSocket::UnconnectedState;
  bool m_wasOpen = false;
  std::chrono::milliseconds m_pushTimeout = kPushTimeout;
};
