/*
 * Turns one client's text frames into answers. receive parses and queues a frame, handleWaiting
 * takes queued frames one at a time, and handle answers them or starts a join or token refresh.
 * Those two set m_busy and ask the hub, whose callback finishes the work, clears m_busy and
 * resumes the queue, so queued frames keep their order although the answer comes later. m_channels
 * holds the joined channels and m_joining the topics still waiting, and both count towards the
 * limit.
 */
#include "realtime/realtime_socket.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

#include "core/logging.h"
#include "realtime/realtime_hub.h"

namespace {

const QString kPhoenix = QStringLiteral("phoenix");
// Frames a socket may send while it waits for the database; more is a flood, and the socket is closed.
constexpr int kMaxWaitingFrames = 1000;
const QString kTopicPrefix = QStringLiteral("realtime:");

// "realtime:room1" becomes "room1"; a topic without the prefix is kept whole.
QString channelName(const QString& topic) {
  return topic.startsWith(kTopicPrefix) ? topic.mid(kTopicPrefix.size()) : topic;
}

qint64 nowSeconds() {
  return QDateTime::currentSecsSinceEpoch();
}

}  // namespace

// The socket is owned from here on, while the hub is held by reference and must outlive this
// object.
RealtimeSocket::RealtimeSocket(std::unique_ptr<QWebSocket> socket, QByteArray defaultToken, RealtimeHub& hub)
    : m_socket(std::move(socket)), m_defaultToken(std::move(defaultToken)), m_hub(hub) {
  connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &RealtimeSocket::receive);
  connect(m_socket.get(), &QWebSocket::disconnected, this, &RealtimeSocket::closed);
}

// Sends a message that answers no frame, hence the null ref; join_ref tells the client which join
// of the topic it belongs to.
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

// The channel is taken out first because phx_close needs its joinRef. References to this topic's
// entry in m_channels are dead afterwards, so callers must be done with them.
void RealtimeSocket::closeChannel(const QString& topic) {
  const JoinedChannel channel = m_channels.take(topic);
  push(topic, QStringLiteral("phx_close"), QJsonObject{}, channel.joinRef);
}

void RealtimeSocket::expireChannel(const QString& topic) {
  sendSystem(topic, QStringLiteral("system"), QStringLiteral("error"), QStringLiteral("Token has expired"));
  closeChannel(topic);
}

void RealtimeSocket::receive(const QString& text) {
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
  // Text that failed to parse gives an empty object, so reading the fields before the check below
  // does no harm.
  const QJsonObject object = document.object();
  const Frame frame{object.value(QStringLiteral("topic")).toString(), object.value(QStringLiteral("event")).toString(),
                    object.value(QStringLiteral("payload")).toObject(), object.value(QStringLiteral("ref")),
                    object.value(QStringLiteral("join_ref"))};
  if (!document.isObject() || frame.topic.isEmpty() || frame.event.isEmpty()) {
    qCWarning(lcServerRealtime).noquote() << "[RealtimeSocket] ignored a frame that is not a Phoenix message";
    return;
  }
  // The slot is reserved on arrival, not when the join is handled, because joins can pile up
  // behind a database check. With 60 channels joined and 40 new topics waiting, 60 + 40 reaches
  // 100 and the next new topic is refused. A topic already joined or waiting takes no further
  // slot.
  if (frame.event == QLatin1String("phx_join") && !m_channels.contains(frame.topic) &&
      !m_joining.contains(frame.topic)) {
    // Refused at once, so a socket asking for thousands of channels costs neither memory nor database work.
    if (m_channels.size() + m_joining.size() >= kMaxChannels) {
      reply(frame.topic, frame.ref, frame.ref, QStringLiteral("error"),
            QJsonObject{{QStringLiteral("reason"), QStringLiteral("ChannelRateLimitReached: Too many channels")}});
      return;
    }
    m_joining.insert(frame.topic);
  }
  // The queue builds up only while m_busy is set, since handleWaiting otherwise drains it. The
  // frame that finds 1000 others waiting is dropped and closes the socket.
  if (m_waiting.size() >= kMaxWaitingFrames) {
    qCWarning(lcServerRealtime).noquote() << "[RealtimeSocket] closed a socket that sent too many frames at once";
    m_socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Too many messages"));
    return;
  }
  m_waiting << frame;
  handleWaiting();
}

// Stops as soon as a handler sets m_busy. The callbacks of handleJoin and handleAccessToken must
// clear the flag and call this again, or the frames left in the queue would stall.
void RealtimeSocket::handleWaiting() {
  while (!m_busy && !m_waiting.isEmpty()) handle(m_waiting.takeFirst());
}

void RealtimeSocket::handle(const Frame& frame) {
  const QString& topic = frame.topic;
  // Heartbeats belong to the connection and not to a channel, so they are answered before the
  // lookup that would refuse their topic as unmatched.
  if (topic == kPhoenix && frame.event == QLatin1String("heartbeat")) {
    reply(topic, frame.ref, QJsonValue::Null, QStringLiteral("ok"), QJsonObject{});
    return;
  }
  if (frame.event == QLatin1String("phx_join")) {
    handleJoin(frame);
    return;
  }
  const auto found = m_channels.find(topic);
  if (found == m_channels.end()) {
    reply(topic, frame.ref, frame.joinRef, QStringLiteral("error"),
          QJsonObject{{QStringLiteral("reason"), QStringLiteral("unmatched topic")}});
    return;
  }
  JoinedChannel& channel = *found;
  if (frame.event == QLatin1String("phx_leave")) {
    // The reply goes first because closeChannel removes the entry that channel refers to.
    reply(topic, frame.ref, channel.joinRef, QStringLiteral("ok"), QJsonObject{});
    closeChannel(topic);
  } else if (frame.event == QLatin1String("access_token")) {
    handleAccessToken(topic, frame.payload);
  } else if (channel.access.expired(nowSeconds())) {
    // Leaves and token refreshes are tested before expiry, so a client can still leave or renew a
    // channel whose token has run out.
    expireChannel(topic);
  } else if (frame.event == QLatin1String("broadcast")) {
    m_hub.relayBroadcast(this, channel, frame.payload);
    // Acknowledged only if the join asked for it. An event that matches no branch gets no answer.
    if (channel.broadcastAck) reply(topic, frame.ref, channel.joinRef, QStringLiteral("ok"), QJsonObject{});
  }
}

void RealtimeSocket::handleJoin(const Frame& frame) {
  const QString& topic = frame.topic;
  const QJsonValue& ref = frame.ref;
  QString failureReason;
  // The failure switch is asked before the join's contents are looked at. Timeout sends nothing,
  // so the client's own timer has to run out; both failures give back the slot in m_joining.
  switch (m_hub.takeJoinFailure(&failureReason)) {
    case RealtimeHub::JoinFailure::Mode::Timeout:
      m_joining.remove(topic);
      return;
    case RealtimeHub::JoinFailure::Mode::Error:
      m_joining.remove(topic);
      reply(topic, ref, ref, QStringLiteral("error"), QJsonObject{{QStringLiteral("reason"), failureReason}});
      return;
    case RealtimeHub::JoinFailure::Mode::None:
      break;
  }

  const QJsonObject config = frame.payload.value(QStringLiteral("config")).toObject();
  if (config.value(QStringLiteral("private")).toBool()) {
    m_joining.remove(topic);
    reply(topic, ref, ref, QStringLiteral("error"),
          QJsonObject{{QStringLiteral("reason"), QStringLiteral("Unauthorized: private channels are not offered")}});
    return;
  }

  JoinedChannel channel;
  channel.topic = topic;
  channel.joinRef = ref.toString();
  const QJsonObject broadcast = config.value(QStringLiteral("broadcast")).toObject();
  channel.broadcastSelf = broadcast.value(QStringLiteral("self")).toBool();
  channel.broadcastAck = broadcast.value(QStringLiteral("ack")).toBool();
  QString feedError;
  QJsonArray replyFeeds;
  for (const QJsonValue& entry : config.value(QStringLiteral("postgres_changes")).toArray()) {
    const QJsonObject map = entry.toObject();
    // Each requested feed gets an id and an entry in the reply, in the order asked, even when
    // fromMap rejects it and the client's map is echoed instead. Of several errors the last is
    // kept.
    const qint64 id = m_hub.nextBindingId();
    try {
      channel.bindings << PostgresChangeBinding::fromMap(map, id);
      replyFeeds << channel.bindings.last().toMap();
    } catch (const std::invalid_argument& error) {
      feedError = QString::fromStdString(error.what());
      QJsonObject echoed = map;
      echoed.insert(QStringLiteral("id"), id);
      replyFeeds << echoed;
    }
  }

  const QString accessToken = frame.payload.value(QStringLiteral("access_token")).toString();
  m_busy = true;
  // After a feed error the token must still be checked, but no feeds are passed on. The lambda
  // copies frame and channel because neither outlives this call: frame is a temporary of
  // handleWaiting. m_busy is cleared after finishJoin, so the next frame already finds the channel
  // in place.
  m_hub.checkJoin(accessToken.isEmpty() ? m_defaultToken : accessToken.toUtf8(),
                  feedError.isEmpty() ? channel.bindings : QList<PostgresChangeBinding>(), this,
                  [this, frame, channel, replyFeeds, feedError](const RealtimeHub::JoinCheck& check) {
                    finishJoin(frame, channel, replyFeeds, feedError, check);
                    m_busy = false;
                    handleWaiting();
                  });
}

void RealtimeSocket::finishJoin(const Frame& frame, JoinedChannel channel, QJsonArray replyFeeds, QString feedError,
                                const RealtimeHub::JoinCheck& check) {
  const QString& topic = frame.topic;
  m_joining.remove(topic);
  // A refused join leaves an earlier join of the same topic open, since that one is closed only
  // further down.
  if (!check.authorization.access) {
    reply(topic, frame.ref, frame.ref, QStringLiteral("error"),
          QJsonObject{{QStringLiteral("reason"), check.authorization.reason}});
    return;
  }
  channel.access = *check.authorization.access;
  // A second join of a joined topic replaces the first, which is closed, as Phoenix does.
  if (m_channels.contains(topic)) closeChannel(topic);
  // A broken feed still gets this ok; its error follows in a separate system message.
  reply(topic, frame.ref, frame.ref, QStringLiteral("ok"),
        QJsonObject{{QStringLiteral("postgres_changes"), replyFeeds}});
  if (replyFeeds.isEmpty()) {
    m_channels.insert(topic, channel);
    return;
  }
  if (feedError.isEmpty()) feedError = check.feedError;
  // A broken feed leaves the channel joined for broadcasts, without any change events.
  if (!feedError.isEmpty()) channel.bindings.clear();
  m_channels.insert(topic, channel);
  if (feedError.isEmpty())
    sendSystem(topic, QStringLiteral("postgres_changes"), QStringLiteral("ok"),
               QStringLiteral("Subscribed to PostgreSQL"));
  else
    sendSystem(topic, QStringLiteral("postgres_changes"), QStringLiteral("error"), feedError);
}

void RealtimeSocket::handleAccessToken(const QString& topic, const QJsonObject& payload) {
  m_busy = true;
  // No feeds are passed, as only the token is checked; the channel's bindings stay as they are.
  m_hub.checkJoin(payload.value(QStringLiteral("access_token")).toString().toUtf8(), {}, this,
                  [this, topic](const RealtimeHub::JoinCheck& check) {
                    // Looked up again because expireChannel can remove the channel while the check
                    // is running.
                    const auto channel = m_channels.find(topic);
                    if (channel != m_channels.end()) {
                      if (check.authorization.access) {
                        channel->access = *check.authorization.access;
                      } else {
                        sendSystem(topic, QStringLiteral("system"), QStringLiteral("error"),
                                   check.authorization.reason);
                        closeChannel(topic);
                      }
                    }
                    m_busy = false;
                    handleWaiting();
                  });
}
