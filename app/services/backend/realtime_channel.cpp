/*
 * Runs one topic's side of the join protocol and passes incoming frames to the registered
 * handlers. subscribe() starts the join timer and the join() coroutine, which pushes a phx_join
 * through the client. The client gives frames of the topic to handle(), where the join reply moves
 * the channel from Joining to Joined or Errored. m_state decides which frames count, and m_joinRef
 * ties them to the current join. Failures go through fail(), which stops the timer and sets the
 * state before the owner's callback runs.
 */
#include "services/backend/realtime_channel.h"

#include <QJsonArray>
#include <QPointer>
#include <algorithm>

#include "core/errors.h"
#include "core/logging.h"
#include "services/backend/auth_client.h"
#include "services/backend/realtime_client.h"

QString channelStatusName(ChannelStatus status) {
  switch (status) {
    case ChannelStatus::Subscribed:
      return QStringLiteral("SUBSCRIBED");
    case ChannelStatus::Closed:
      return QStringLiteral("CLOSED");
    case ChannelStatus::ChannelError:
      return QStringLiteral("CHANNEL_ERROR");
    case ChannelStatus::TimedOut:
      return QStringLiteral("TIMED_OUT");
  }
  return {};
}

QJsonObject ChangeFeed::toJson() const {
  QJsonObject json{
      {QStringLiteral("event"), event}, {QStringLiteral("schema"), schema}, {QStringLiteral("table"), table}};
  // An unfiltered feed omits the key. handleJoinReply() reads a missing filter as an empty string,
  // so the two still compare equal.
  if (!filter.isEmpty()) json.insert(QStringLiteral("filter"), filter);
  return json;
}

RealtimeChange RealtimeChange::fromJson(const QJsonObject& data) {
  return RealtimeChange{
      data.value(QStringLiteral("schema")).toString(),     data.value(QStringLiteral("table")).toString(),
      data.value(QStringLiteral("type")).toString(),       data.value(QStringLiteral("record")).toObject(),
      data.value(QStringLiteral("old_record")).toObject(), data.value(QStringLiteral("commit_timestamp")).toString()};
}

RealtimeChannel::RealtimeChannel(RealtimeClient* client, QString name)
    : QObject(client), m_client(client), m_name(std::move(name)) {
  m_joinTimeout.setSingleShot(true);
  // removeChannel() sets Closed without stopping this timer, so a timeout that fires before the
  // deferred deletion must do nothing.
  connect(&m_joinTimeout, &QTimer::timeout, this, [this] {
    if (m_state == State::Joining) fail(ChannelStatus::TimedOut, {});
  });
}

void RealtimeChannel::onBroadcast(QString event, BroadcastHandler handler) {
  m_broadcastHandlers.append({std::move(event), std::move(handler)});
}

void RealtimeChannel::onPostgresChanges(ChangeFeed feed, ChangeHandler handler) {
  m_bindings.append(Binding{std::move(feed), std::move(handler)});
}

void RealtimeChannel::subscribe(StatusCallback status) {
  m_status = std::move(status);
  // A repeated call while joining or joined only replaces the callback: no second join goes out,
  // and Subscribed is not reported again.
  if (m_state == State::Joining || m_state == State::Joined) return;
  m_state = State::Joining;
  // Started before join(), so the limit covers the token renewal and the opening of the socket as
  // well as the server's answer.
  m_joinTimeout.start(m_client->pushTimeout());
  join();
}

QCoro::Task<void> RealtimeChannel::join() {
  // The coroutine can resume after the channel has been destroyed, so it checks this guard before
  // touching a member again.
  QPointer<RealtimeChannel> self(this);
  QByteArray token;
  try {
    token = co_await m_client->auth()->accessToken();
  } catch (const AppError& error) {
    // A renewal without an answer keeps the session's token; the server judges it.
    qCWarning(lcRealtime).noquote() << "[RealtimeChannel] access token not renewed before joining:" << error.message();
  }
  // A timeout or a removal during the wait has already changed the state; sending phx_join then
  // would join a channel that its owner has given up.
  if (!self || m_state != State::Joining) co_return;
  if (token.isEmpty() && m_client->auth()->session()) token = m_client->auth()->session()->accessToken.toUtf8();
  // One number serves as both ref and join_ref: handle() finds the join's reply by the first and
  // frames of this join by the second. It is stored before push(), which can report a failure
  // before it returns when the configuration is invalid.
  m_joinRef = m_client->nextRef();
  m_client->push(topic(), QStringLiteral("phx_join"), joinPayload(token), m_joinRef, m_joinRef);
}

QJsonObject RealtimeChannel::joinPayload(const QByteArray& accessToken) const {
  QJsonArray feeds;
  // The order of m_bindings is the order sent, and handleJoinReply() pairs the answers with the
  // bindings by index.
  for (const Binding& binding : m_bindings) feeds << binding.feed.toJson();
  const QJsonObject config{
      {QStringLiteral("broadcast"), QJsonObject{{QStringLiteral("ack"), false}, {QStringLiteral("self"), false}}},
      {QStringLiteral("presence"), QJsonObject{{QStringLiteral("key"), QString()}}},
      {QStringLiteral("postgres_changes"), feeds},
      {QStringLiteral("private"), false}};
  QJsonObject payload{{QStringLiteral("config"), config}};
  if (!accessToken.isEmpty()) payload.insert(QStringLiteral("access_token"), QString::fromUtf8(accessToken));
  return payload;
}

void RealtimeChannel::sendBroadcast(QString event, QJsonObject payload) {
  // The connection is checked too because push() would otherwise buffer the broadcast and open a
  // socket for it.
  if (m_state != State::Joined || !m_client->isConnected())
    throw BackendError(QStringLiteral("The realtime channel %1 is not joined").arg(m_name));
  m_client->push(topic(), QStringLiteral("broadcast"),
                 QJsonObject{{QStringLiteral("type"), QStringLiteral("broadcast")},
                             {QStringLiteral("event"), event},
                             {QStringLiteral("payload"), payload}},
                 m_client->nextRef(), m_joinRef);
}

// Sorts a frame by its event name and drops what does not fit the current state. A frame whose
// join_ref is missing or null passes the first check, so for it only the ref and state checks
// below apply.
void RealtimeChannel::handle(const QString& event, const QJsonObject& payload, const QJsonValue& ref,
                             const QJsonValue& joinRef) {
  // A frame of an earlier join of the same topic (its join_ref differs) is not for this channel.
  if (joinRef.isString() && joinRef.toString() != m_joinRef) return;
  if (event == QLatin1String("phx_reply")) {
    // Replies to other pushes carry other refs and are ignored, as is a join reply that arrives
    // after the timeout has set Errored.
    if (ref.toString() == m_joinRef && m_state == State::Joining) handleJoinReply(payload);
  } else if (event == QLatin1String("postgres_changes")) {
    if (m_state == State::Joined) handleChange(payload);
  } else if (event == QLatin1String("broadcast")) {
    if (m_state != State::Joined) return;
    const QString name = payload.value(QStringLiteral("event")).toString();
    // Handlers run in the order of registration, and one event name may have several.
    for (const auto& [wanted, handler] : m_broadcastHandlers) {
      if (wanted == name) handler(payload);
    }
  } else if (event == QLatin1String("system")) {
    // A system error is only logged; the channel keeps its state and its owner hears nothing.
    if (payload.value(QStringLiteral("status")).toString() != QLatin1String("ok"))
      qCWarning(lcRealtime).noquote() << "[RealtimeChannel]" << m_name
                                      << payload.value(QStringLiteral("extension")).toString()
                                      << "error:" << payload.value(QStringLiteral("message")).toString();
  } else if (event == QLatin1String("phx_close")) {
    m_joinTimeout.stop();
    // Set before report(), so the callback already sees a closed channel.
    m_state = State::Closed;
    report(ChannelStatus::Closed);
  } else if (event == QLatin1String("phx_error")) {
    // A channel that has already failed or closed does not report a second failure.
    if (m_state == State::Joining || m_state == State::Joined) fail(ChannelStatus::ChannelError, {});
  }
}

// Accepts the join only when the server repeats every feed as it was asked for. With two bindings
// and one answer, i = 1 fails the size check and the channel ends in Errored instead of silently
// missing changes.
void RealtimeChannel::handleJoinReply(const QJsonObject& payload) {
  m_joinTimeout.stop();
  const QJsonObject response = payload.value(QStringLiteral("response")).toObject();
  if (payload.value(QStringLiteral("status")).toString() != QLatin1String("ok")) {
    fail(ChannelStatus::ChannelError, response.value(QStringLiteral("reason")).toString());
    return;
  }
  // The server answers each feed, in order, with the id its change events will carry.
  const QJsonArray feeds = response.value(QStringLiteral("postgres_changes")).toArray();
  for (qsizetype i = 0; i < m_bindings.size(); ++i) {
    // Past the end of the array at() yields an undefined value, which becomes an empty object, so
    // a short answer is read without harm until the size check rejects it.
    const QJsonObject answer = feeds.at(i).toObject();
    const ChangeFeed& feed = m_bindings[i].feed;
    const bool same = i < feeds.size() &&
                      answer.value(QStringLiteral("event")).toString().compare(feed.event, Qt::CaseInsensitive) == 0 &&
                      answer.value(QStringLiteral("schema")).toString() == feed.schema &&
                      answer.value(QStringLiteral("table")).toString() == feed.table &&
                      answer.value(QStringLiteral("filter")).toString() == feed.filter;
    if (!same) {
      fail(ChannelStatus::ChannelError,
           QStringLiteral("mismatch between server and client bindings for postgres changes"));
      return;
    }
    // Kept for handleChange(), which finds the bindings of a change by this id.
    m_bindings[i].serverId = answer.value(QStringLiteral("id")).toInteger();
  }
  m_state = State::Joined;
  report(ChannelStatus::Subscribed);
}

void RealtimeChannel::handleChange(const QJsonObject& payload) {
  const QJsonArray ids = payload.value(QStringLiteral("ids")).toArray();
  const RealtimeChange change = RealtimeChange::fromJson(payload.value(QStringLiteral("data")).toObject());
  // Copied: a handler may remove this channel.
  const QList<Binding> bindings = m_bindings;
  QPointer<RealtimeChannel> self(this);
  // One change can carry several ids and so reach several bindings. An id that is not an integer
  // reads as -2, which differs from -1, the serverId of a binding without an answer.
  for (const Binding& binding : bindings) {
    const bool matches =
        std::any_of(ids.begin(), ids.end(), [&](const QJsonValue& id) { return id.toInteger(-2) == binding.serverId; });
    if (!matches) continue;
    binding.handler(change);
    // Stops once a handler has destroyed the channel; the copied list keeps the running handler
    // valid until then.
    if (!self) return;
  }
}

void RealtimeChannel::fail(ChannelStatus status, const QString& error) {
  m_joinTimeout.stop();
  m_state = State::Errored;
  report(status, error);
}

void RealtimeChannel::report(ChannelStatus status, const QString& error) {
  // removeChannel() empties m_status, which is what silences a removed channel.
  if (m_status) m_status(status, error);
}

// Closed and Errored channels are left alone, so one failure is not reported twice.
void RealtimeChannel::socketLost() {
  if (m_state == State::Joining || m_state == State::Joined)
    fail(ChannelStatus::ChannelError, QStringLiteral("the realtime connection was lost"));
}
