#include "realtime/realtime_socket.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <stdexcept>

#include "realtime/realtime_hub.h"

Q_LOGGING_CATEGORY(lcSocket, "RealtimeSocket")

namespace {

const QString kPhoenix = QStringLiteral("phoenix");
const QString kTopicPrefix = QStringLiteral("realtime:");

QString channelName(const QString& topic) {
  return topic.startsWith(kTopicPrefix) ? topic.mid(kTopicPrefix.size()) : topic;
}

qint64 nowSeconds() {
  return QDateTime::currentSecsSinceEpoch();
}

}  // namespace

RealtimeSocket::RealtimeSocket(std::unique_ptr<QWebSocket> socket, QByteArray defaultToken, RealtimeHub& hub)
    : m_socket(std::move(socket)), m_defaultToken(std::move(defaultToken)), m_hub(hub) {
  connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &RealtimeSocket::handleFrame);
  connect(m_socket.get(), &QWebSocket::disconnected, this, &RealtimeSocket::closed);
}

void RealtimeSocket::push(const QString& topic, const QString& event, const QJsonObject& payload,
                          const QJsonValue& joinRef) {
  const QJsonObject frame{{QStringLiteral("topic"), topic},
                          {QStringLiteral("event"), event},
                          {QStringLiteral("payload"), payload},
                          {QStringLiteral("ref"), QJsonValue::Null},
                          {QStringLiteral("join_ref"), joinRef}};
  m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void RealtimeSocket::reply(const QString& topic, const QJsonValue& ref, const QJsonValue& joinRef,
                           const QString& status, const QJsonObject& response) {
  const QJsonObject frame{{QStringLiteral("topic"), topic},
                          {QStringLiteral("event"), QStringLiteral("phx_reply")},
                          {QStringLiteral("payload"),
                           QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("response"), response}}},
                          {QStringLiteral("ref"), ref},
                          {QStringLiteral("join_ref"), joinRef}};
  m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void RealtimeSocket::sendSystem(const QString& topic, const QString& extension, const QString& status,
                                const QString& message) {
  push(topic, QStringLiteral("system"),
       QJsonObject{{QStringLiteral("channel"), channelName(topic)},
                   {QStringLiteral("extension"), extension},
                   {QStringLiteral("message"), message},
                   {QStringLiteral("status"), status}});
}

void RealtimeSocket::closeChannel(const QString& topic) {
  const RealtimeChannel channel = m_channels.take(topic);
  push(topic, QStringLiteral("phx_close"), QJsonObject{}, channel.joinRef);
}

void RealtimeSocket::expireChannel(const QString& topic) {
  sendSystem(topic, QStringLiteral("system"), QStringLiteral("error"), QStringLiteral("Token has expired"));
  closeChannel(topic);
}

void RealtimeSocket::handleFrame(const QString& text) {
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
  const QJsonObject frame = document.object();
  const QString topic = frame.value(QStringLiteral("topic")).toString();
  const QString event = frame.value(QStringLiteral("event")).toString();
  const QJsonObject payload = frame.value(QStringLiteral("payload")).toObject();
  const QJsonValue ref = frame.value(QStringLiteral("ref"));
  const QJsonValue joinRef = frame.value(QStringLiteral("join_ref"));
  if (!document.isObject() || topic.isEmpty() || event.isEmpty()) {
    qCWarning(lcSocket) << "ignored a frame that is not a Phoenix message";
    return;
  }

  if (topic == kPhoenix && event == QLatin1String("heartbeat")) {
    reply(topic, ref, QJsonValue::Null, QStringLiteral("ok"), QJsonObject{});
    return;
  }
  if (event == QLatin1String("phx_join")) {
    handleJoin(topic, payload, ref);
    return;
  }
  const auto found = m_channels.find(topic);
  if (found == m_channels.end()) {
    reply(topic, ref, joinRef, QStringLiteral("error"),
          QJsonObject{{QStringLiteral("reason"), QStringLiteral("unmatched topic")}});
    return;
  }
  RealtimeChannel& channel = *found;
  if (event == QLatin1String("phx_leave")) {
    reply(topic, ref, channel.joinRef, QStringLiteral("ok"), QJsonObject{});
    closeChannel(topic);
  } else if (event == QLatin1String("access_token")) {
    handleAccessToken(channel, payload);
  } else if (channel.access.expired(nowSeconds())) {
    expireChannel(topic);
  } else if (event == QLatin1String("broadcast")) {
    m_hub.relayBroadcast(this, channel, payload);
    if (channel.broadcastAck) reply(topic, ref, channel.joinRef, QStringLiteral("ok"), QJsonObject{});
  }
}

void RealtimeSocket::handleJoin(const QString& topic, const QJsonObject& payload, const QJsonValue& ref) {
  QString failureReason;
  switch (m_hub.takeJoinFailure(&failureReason)) {
    case RealtimeHub::JoinFailure::Mode::Timeout:
      return;
    case RealtimeHub::JoinFailure::Mode::Error:
      reply(topic, ref, ref, QStringLiteral("error"), QJsonObject{{QStringLiteral("reason"), failureReason}});
      return;
    case RealtimeHub::JoinFailure::Mode::None:
      break;
  }

  const QJsonObject config = payload.value(QStringLiteral("config")).toObject();
  if (config.value(QStringLiteral("private")).toBool()) {
    reply(topic, ref, ref, QStringLiteral("error"),
          QJsonObject{{QStringLiteral("reason"), QStringLiteral("Unauthorized: private channels are not offered")}});
    return;
  }
  const QString accessToken = payload.value(QStringLiteral("access_token")).toString();
  const RealtimeHub::Authorization authorization =
      m_hub.authorize(accessToken.isEmpty() ? m_defaultToken : accessToken.toUtf8());
  if (!authorization.access) {
    reply(topic, ref, ref, QStringLiteral("error"), QJsonObject{{QStringLiteral("reason"), authorization.reason}});
    return;
  }

  RealtimeChannel channel;
  channel.topic = topic;
  channel.joinRef = ref.toString();
  channel.access = *authorization.access;
  const QJsonObject broadcast = config.value(QStringLiteral("broadcast")).toObject();
  channel.broadcastSelf = broadcast.value(QStringLiteral("self")).toBool();
  channel.broadcastAck = broadcast.value(QStringLiteral("ack")).toBool();

  QString bindingError;
  QJsonArray replyBindings;
  for (const QJsonValue& entry : config.value(QStringLiteral("postgres_changes")).toArray()) {
    const QJsonObject map = entry.toObject();
    const qint64 id = m_hub.nextBindingId();
    try {
      channel.bindings << PostgresChangeBinding::fromMap(map, id);
      replyBindings << channel.bindings.last().toMap();
    } catch (const std::invalid_argument& error) {
      bindingError = QString::fromStdString(error.what());
      QJsonObject echoed = map;
      echoed.insert(QStringLiteral("id"), id);
      replyBindings << echoed;
    }
  }

  // A second join of a joined topic replaces the first, which is closed, as Phoenix does.
  if (m_channels.contains(topic)) closeChannel(topic);
  reply(topic, ref, ref, QStringLiteral("ok"), QJsonObject{{QStringLiteral("postgres_changes"), replyBindings}});
  if (replyBindings.isEmpty()) {
    m_channels.insert(topic, channel);
    return;
  }
  if (bindingError.isEmpty()) bindingError = m_hub.checkBindings(channel);
  // A broken feed leaves the channel joined for broadcasts, without any change events.
  if (!bindingError.isEmpty()) channel.bindings.clear();
  m_channels.insert(topic, channel);
  if (bindingError.isEmpty())
    sendSystem(topic, QStringLiteral("postgres_changes"), QStringLiteral("ok"),
               QStringLiteral("Subscribed to PostgreSQL"));
  else
    sendSystem(topic, QStringLiteral("postgres_changes"), QStringLiteral("error"), bindingError);
}

void RealtimeSocket::handleAccessToken(RealtimeChannel& channel, const QJsonObject& payload) {
  const RealtimeHub::Authorization authorization =
      m_hub.authorize(payload.value(QStringLiteral("access_token")).toString().toUtf8());
  if (!authorization.access) {
    const QString topic = channel.topic;
    sendSystem(topic, QStringLiteral("system"), QStringLiteral("error"), authorization.reason);
    closeChannel(topic);
    return;
  }
  channel.access = *authorization.access;
}
