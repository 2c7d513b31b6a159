/*
 * Shares one websocket among the channels and reopens it after a drop while channels remain.
 * push() sends a frame at once, or buffers it and opens the socket; socketOpened() then flushes
 * the buffer, and receive() routes incoming frames by topic. socketClosed() uses m_closing to tell
 * an intended close from a drop, which fails the active channels and schedules a reopening.
 * Channels and heartbeats draw their refs from one counter, so a ref is not shared between them.
 */
#include "services/backend/realtime_client.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <algorithm>

#include "core/logging.h"
#include "services/backend/auth_client.h"
#include "services/backend/backend_transport.h"

namespace {

// Topic of frames that concern the connection itself; receive() handles it before looking at
// channels.
const QString kPhoenix = QStringLiteral("phoenix");

}  // namespace

RealtimeClient::RealtimeClient(BackendTransport* transport, AuthClient* auth, QObject* parent)
    : QObject(parent), m_transport(transport), m_auth(auth) {
  m_heartbeat.setInterval(kHeartbeatInterval);
  m_reconnect.setSingleShot(true);
  connect(&m_heartbeat, &QTimer::timeout, this, &RealtimeClient::beat);
  connect(&m_reconnect, &QTimer::timeout, this, &RealtimeClient::open);
  connect(m_auth, &AuthClient::authStateChanged, this, [this](AuthEvent event) {
    if (event == AuthEvent::TokenRefreshed || event == AuthEvent::SignedIn) sendAccessToken();
  });
}

RealtimeClient::~RealtimeClient() {
  // The socket's last state change must not reach channels that are being destroyed with this client.
  if (m_socket) m_socket->disconnect(this);
}

QAbstractSocket::SocketState RealtimeClient::socketState() const {
  return m_socket ? m_socket->state() : QAbstractSocket::UnconnectedState;
}

QWebSocket& RealtimeClient::socket() {
  // The signals are connected when the socket is made, before open() uses it, so its first state
  // change is seen.
  if (!m_socket) {
    m_socket = std::make_unique<QWebSocket>();
    connect(m_socket.get(), &QWebSocket::stateChanged, this, &RealtimeClient::socketStateChanged);
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &RealtimeClient::receive);
  }
  return *m_socket;
}

QUrl RealtimeClient::socketUrl(const QString& projectUrl, const QString& apiKey) {
  QUrl url(projectUrl);
  // Only https gives wss; any other scheme becomes ws.
  url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
  // Drops one trailing slash before appending, so the paths "/base" and "/base/" both give
  // "/base/realtime/v1/websocket".
  url.setPath(url.path().chopped(url.path().endsWith(QLatin1Char('/')) ? 1 : 0) +
              QStringLiteral("/realtime/v1/websocket"));
  QUrlQuery query;
  // QUrlQuery expects encoded text and leaves a plus sign as it is, so the key is encoded first:
  // "a+b" goes out as "a%2Bb".
  query.addQueryItem(QStringLiteral("apikey"), QString::fromUtf8(QUrl::toPercentEncoding(apiKey)));
  query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
  url.setQuery(query);
  return url;
}

std::chrono::milliseconds RealtimeClient::reconnectDelay(int attempt) {
  static constexpr std::chrono::milliseconds delays[] = {std::chrono::seconds(1), std::chrono::seconds(2),
                                                         std::chrono::seconds(5), std::chrono::seconds(10)};
  // The clamp keeps the index in range: attempt 3 gives delays[2], 5 seconds, while attempt 7 is
  // taken as 4 and gives 10 seconds.
  return delays[std::clamp(attempt, 1, int(std::size(delays))) - 1];
}

void RealtimeClient::setHeartbeatInterval(std::chrono::milliseconds interval) {
  m_heartbeat.setInterval(interval);
}

RealtimeChannel* RealtimeClient::channel(QString name) {
  auto* channel = new RealtimeChannel(this, std::move(name));
  m_channels << channel;
  return channel;
}

QList<RealtimeChannel*> RealtimeClient::channels() const {
  QList<RealtimeChannel*> list;
  for (const QPointer<RealtimeChannel>& channel : m_channels) {
    if (channel) list << channel.data();
  }
  return list;
}

void RealtimeClient::removeChannel(RealtimeChannel* channel) {
  // Makes a repeated removal, or one of a null pointer, do nothing.
  if (!channel || !m_channels.contains(channel)) return;
  channel->m_status = nullptr;
  const RealtimeChannel::State state = channel->m_state;
  // The server's answer is not waited for: a later frame of the old join matches no channel, and on the one socket
  // the leave goes out before any new join of the same topic.
  if ((state == RealtimeChannel::State::Joined || state == RealtimeChannel::State::Joining) && isConnected())
    push(channel->topic(), QStringLiteral("phx_leave"), {}, nextRef(), channel->m_joinRef);
  // Also stops a join() still waiting for its token, which goes on only in the Joining state.
  channel->m_state = RealtimeChannel::State::Closed;
  m_channels.removeAll(channel);
  m_channels.removeAll(nullptr);
  // Deletion is deferred because the call may come from one of the channel's own handlers.
  channel->deleteLater();
  // Closed only if no channel took its place meanwhile: a restart of listening removes and makes one at once.
  if (m_channels.isEmpty()) QMetaObject::invokeMethod(this, &RealtimeClient::closeIdleSocket, Qt::QueuedConnection);
}

QString RealtimeClient::nextRef() {
  // Counts from 1, so a ref is never empty; an empty m_pendingHeartbeat can therefore mean that no
  // heartbeat is outstanding.
  return QString::number(++m_lastRef);
}

void RealtimeClient::push(const QString& topic, const QString& event, const QJsonObject& payload, const QString& ref,
                          const QJsonValue& joinRef) {
  const QJsonObject frame{{QStringLiteral("topic"), topic},
                          {QStringLiteral("event"), event},
                          {QStringLiteral("payload"), payload},
                          {QStringLiteral("ref"), ref},
                          {QStringLiteral("join_ref"), joinRef}};
  const QString text = QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
  if (isConnected()) {
    m_socket->sendTextMessage(text);
    return;
  }
  // If the socket is already connecting, open() returns at once and the frame waits for
  // socketOpened(). If an intended close is under way, socketClosed() finds the frame and opens a
  // new socket.
  m_sendBuffer << text;
  // Someone waits for the socket: no point in sitting out the rest of a reconnection delay.
  m_reconnect.stop();
  open();
}

void RealtimeClient::open() {
  if (socketState() != QAbstractSocket::UnconnectedState) return;
  // Forgets an earlier intended close, so that losing the new connection counts as a drop.
  m_closing = false;
  const SupabaseConfig& config = m_transport->config();
  if (!config.isValid()) {
    // Nothing can be reached; the pending joins fail as after a lost connection.
    socketClosed();
    return;
  }
  socket().open(socketUrl(config.url, config.anonKey));
}

void RealtimeClient::closeIdleSocket() {
  // The call was queued, so a channel may have been added since; the socket then stays.
  if (!channels().isEmpty()) return;
  m_reconnect.stop();
  m_sendBuffer.clear();
  const QAbstractSocket::SocketState state = socketState();
  if (state == QAbstractSocket::UnconnectedState || state == QAbstractSocket::ClosingState) return;
  // Set before close() or abort(), because the state change may arrive during the call and
  // socketClosed() must already know that the close was intended.
  m_closing = true;
  // A socket still connecting has no one to say goodbye to.
  if (state == QAbstractSocket::ConnectedState)
    m_socket->close(QWebSocketProtocol::CloseCodeNormal);
  else
    m_socket->abort();
}

void RealtimeClient::socketStateChanged(QAbstractSocket::SocketState state) {
  // The previous state is kept here because the signal carries only the new one; socketClosed()
  // runs only on a real change to unconnected.
  const QAbstractSocket::SocketState previous = std::exchange(m_state, state);
  if (state == QAbstractSocket::ConnectedState)
    socketOpened();
  else if (state == QAbstractSocket::UnconnectedState && previous != QAbstractSocket::UnconnectedState)
    socketClosed();
}

void RealtimeClient::socketOpened() {
  qCInfo(lcRealtime).noquote() << "[RealtimeClient] socket open";
  // A successful opening starts the delays over, so the next drop waits 1 second again.
  m_drops = 0;
  m_wasOpen = true;
  m_pendingHeartbeat.clear();
  m_heartbeat.start();
  // Takes the frames out before sending them, so none can go out twice; they keep their order.
  const QStringList buffered = std::exchange(m_sendBuffer, {});
  for (const QString& text : buffered) m_socket->sendTextMessage(text);
  emit connected();
}

void RealtimeClient::socketClosed() {
  m_heartbeat.stop();
  m_pendingHeartbeat.clear();
  // An attempt that never opened emits no disconnected(), so the signal always follows a
  // connected().
  if (std::exchange(m_wasOpen, false)) emit disconnected();
  if (std::exchange(m_closing, false)) {
    // Channels made while the socket was closing have their joins waiting: they go out on a new socket.
    if (!m_sendBuffer.isEmpty()) open();
    return;
  }
  // m_socket is still null when open() met an invalid configuration before any socket was made.
  const QString reason = !m_socket                         ? QStringLiteral("no backend address")
                         : m_socket->errorString().isEmpty() ? m_socket->closeReason()
                                                             : m_socket->errorString();
  qCWarning(lcRealtime).noquote() << "[RealtimeClient] socket closed:" << reason;
  // The buffered joins belong to channels that fail just below; sent later, they would join
  // channels already reported as failed.
  m_sendBuffer.clear();
  // Status callbacks may remove channels or make new ones, so the loop runs over a copy and the
  // list is read again before a reconnection is planned.
  for (RealtimeChannel* channel : channels()) channel->socketLost();
  if (channels().isEmpty()) return;
  ++m_drops;
  m_reconnect.start(reconnectDelay(m_drops));
}

void RealtimeClient::receive(const QString& text) {
  // Text that is not a JSON object gives an empty frame, whose empty topic matches no channel.
  const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
  const QString topic = frame.value(QStringLiteral("topic")).toString();
  const QString event = frame.value(QStringLiteral("event")).toString();
  const QJsonObject payload = frame.value(QStringLiteral("payload")).toObject();
  const QJsonValue ref = frame.value(QStringLiteral("ref"));
  if (topic == kPhoenix) {
    if (event == QLatin1String("phx_reply") && !m_pendingHeartbeat.isEmpty() && ref.toString() == m_pendingHeartbeat) {
      m_pendingHeartbeat.clear();
      emit heartbeatAnswered();
    }
    return;
  }
  // Several channels may share a topic, for instance after a quick remove and remake; each gets
  // the frame and checks join_ref itself. The loop uses a copy because handlers may remove
  // channels.
  for (RealtimeChannel* channel : channels()) {
    if (channel->topic() == topic) channel->handle(event, payload, ref, frame.value(QStringLiteral("join_ref")));
  }
}

void RealtimeClient::beat() {
  if (!m_pendingHeartbeat.isEmpty()) {
    qCWarning(lcRealtime).noquote() << "[RealtimeClient] heartbeat not answered; reconnecting";
    // m_closing is not set here, so socketClosed() treats the abort as a drop. At the default
    // interval, a heartbeat sent at 25 seconds and unanswered at 50 ends the connection.
    m_socket->abort();
    return;
  }
  m_pendingHeartbeat = nextRef();
  push(kPhoenix, QStringLiteral("heartbeat"), {}, m_pendingHeartbeat, QJsonValue::Null);
}

void RealtimeClient::sendAccessToken() {
  const std::optional<BackendSession>& session = m_auth->session();
  // Without a connection push() would buffer the token and open a socket for it; a later join
  // fetches a token of its own.
  if (!session || session->accessToken.isEmpty() || !isConnected()) return;
  for (RealtimeChannel* channel : channels()) {
    if (channel->state() != RealtimeChannel::State::Joined) continue;
    push(channel->topic(), QStringLiteral("access_token"),
         QJsonObject{{QStringLiteral("access_token"), session->accessToken}}, nextRef(), channel->m_joinRef);
  }
}
