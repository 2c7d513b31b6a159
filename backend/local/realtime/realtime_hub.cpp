/*
 * Ties together realtime sockets, their tokens, row changes and broadcasts. accept admits a socket
 * by its project key and adds it to m_sockets, the list that deliver and relayBroadcast work from.
 * A join is judged by checkJoin, which runs authorize and then checkFeeds on a pool connection and
 * answers through a callback. Row changes flow from the listener created in start through deliver
 * to the fan-out. A join failure set over HTTP is kept in m_joinFailure and handed out by
 * takeJoinFailure.
 */
#include "realtime/realtime_hub.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>
#include <memory>

#include "core/caller_identity.h"
#include "core/database_pool.h"
#include "core/jwt.h"
#include "core/key_store.h"
#include "core/logging.h"
#include "core/pg_connection.h"
#include "realtime/realtime_change_listener.h"
#include "realtime/realtime_read.h"
#include "realtime/realtime_socket.h"

namespace {

// Frames larger than this are refused by the socket; a join with every feed of a store is a few kilobytes.
constexpr qint64 kMaxFrameBytes = 256 * 1024;

qint64 nowSeconds() {
  return QDateTime::currentSecsSinceEpoch();
}

QString quotedName(const QString& name) {
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// An HttpError carries a finished HTTP body, while a close reason or join reply needs just its
// message. The result is empty when the body is not a JSON object with a message.
QString errorMessage(const HttpError& error) {
  return QJsonDocument::fromJson(error.response.body).object().value(QStringLiteral("message")).toString();
}

}  // namespace

RealtimeHub::RealtimeHub(DatabasePool& pool, const ProjectKeys& keys, QString listenConnectionInfo, QObject* parent)
    : QObject(parent),
      m_pool(pool),
      m_keys(keys),
      m_listenConnectionInfo(std::move(listenConnectionInfo)),
      m_fanout(pool, m_columns) {}

RealtimeHub::~RealtimeHub() = default;

// The signal is connected before listening begins, so no early change is lost. An unreachable
// database makes this throw, since the listener's retries cover only connections lost later.
void RealtimeHub::start() {
  m_listener = new RealtimeChangeListener(m_listenConnectionInfo, this);
  connect(m_listener, &RealtimeChangeListener::changed, this, &RealtimeHub::deliver);
  m_listener->start();
}

void RealtimeHub::accept(std::unique_ptr<QWebSocket> socket) {
  // The gateway's check of the project key, as for HTTP: the SDKs put the key in the address.
  HttpRequest handshake;
  handshake.method = QStringLiteral("GET");
  handshake.path = socket->requestUrl().path();
  for (const auto& [name, value] : QUrlQuery(socket->requestUrl()).queryItems(QUrl::FullyDecoded))
    handshake.query.append({name, value});
  // Keys are stored in lower case, while the value is fetched under the name as it was sent.
  for (const QByteArray& name : socket->request().rawHeaderList())
    handshake.headers.insert(name.toLower(), socket->request().rawHeader(name));
  CallerIdentity keyHolder;
  try {
    keyHolder = CallerIdentity::fromRequest(handshake, m_keys, nowSeconds());
  } catch (const HttpError& error) {
    // close only begins the closing handshake, so the socket must outlive this function; it leaves
    // the unique_ptr and deletes itself once disconnected.
    QWebSocket* refused = socket.release();
    connect(refused, &QWebSocket::disconnected, refused, &QObject::deleteLater);
    refused->close(QWebSocketProtocol::CloseCodePolicyViolated, errorMessage(error));
    return;
  }

  socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
  socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
  auto* client = new RealtimeSocket(std::move(socket), keyHolder.token, *this);
  client->setParent(this);
  m_sockets << client;
  // The client leaves the list at once, so later broadcasts pass it by. Its deletion is deferred
  // because the signal comes from the client itself, whose code may still be running.
  connect(client, &RealtimeSocket::closed, this, [this, client] {
    m_sockets.removeAll(client);
    client->deleteLater();
  });
}

// On success access is set; on refusal only reason is, so a caller tests access. The connection is
// needed to ask for the store of an authenticated token.
RealtimeHub::Authorization RealtimeHub::authorize(const QByteArray& token, PgConnection& db) const {
  Authorization result;
  const jwt::Verification v = jwt::verify(token, m_keys.jwtSecret, nowSeconds(), 0);
  if (v.outcome == jwt::Verification::Outcome::Expired) {
    // Both times are Unix seconds: exp 1000 checked at 1060 reports 60 seconds ago.
    const qint64 ago = nowSeconds() - qint64(v.claims.value(QStringLiteral("exp")).toDouble());
    result.reason = QStringLiteral("InvalidJWTExpiration: Token has expired %1 seconds ago").arg(ago);
    return result;
  }
  if (!v.valid()) {
    result.reason = QStringLiteral("Unauthorized: ") + v.error;
    return result;
  }
  RealtimeAccess access;
  access.caller.token = token;
  access.caller.claims = v.claims;
  access.caller.role = v.claims.value(QStringLiteral("role")).toString(QStringLiteral("anon"));
  const QString& role = access.caller.role;
  // The role is what the reads will run as in the database, so a name outside these three ends the
  // join here.
  if (role != QLatin1String("anon") && role != QLatin1String("authenticated") &&
      role != QLatin1String("service_role")) {
    result.reason = QStringLiteral("Unauthorized: role \"%1\" does not exist").arg(role);
    return result;
  }
  // A token without a role claim counts as anon; writing that back lets the claims and the reader
  // key agree with the role used.
  access.caller.claims.insert(QStringLiteral("role"), role);
  // QJsonObject keeps its keys sorted, so equal claims give equal text whatever their order in the
  // token. Tokens that differ in one claim, exp included, get different keys and separate reads.
  access.readerKey =
      role + QLatin1Char('\n') + QString::fromUtf8(QJsonDocument(access.caller.claims).toJson(QJsonDocument::Compact));
  // A missing exp becomes 0, which RealtimeAccess::expired takes as no expiry.
  access.expiresAt = qint64(v.claims.value(QStringLiteral("exp")).toDouble());
  if (role == QLatin1String("authenticated")) {
    // The store is the owner's account, also for the owner's staff; the schema's own function knows which.
    try {
      access.store = readAs(db, access.caller, [](PgConnection& connection) {
        const PgResult r = connection.exec(QStringLiteral("select public.current_store_id()::text"));
        // No row or a null leaves the store empty, and relayBroadcast neither sends from nor
        // delivers to such a channel.
        return r.rows() == 1 && !r.isNull(0, 0) ? r.text(0, 0) : QString();
      });
    } catch (const HttpError& error) {
      qCWarning(lcServerRealtime).noquote() << "[RealtimeHub] store of a token not found:" << errorMessage(error);
      result.reason = QStringLiteral("Unauthorized: ") + errorMessage(error);
      return result;
    }
  }
  result.access = access;
  return result;
}

void RealtimeHub::checkJoin(const QByteArray& token, const QList<PostgresChangeBinding>& feeds, QObject* context,
                            std::function<void(JoinCheck)> done) {
  // Shared by the pool job, which fills it, and the completion callback, which reads it.
  auto check = std::make_shared<JoinCheck>();
  m_pool.run(
      [this, token, feeds, check](PgConnection& db) {
        check->authorization = authorize(token, db);
        // Feeds are checked only for an accepted token, so feedError stays empty when the token
        // itself is refused.
        if (check->authorization.access && !feeds.isEmpty()) check->feedError = checkFeeds(feeds, db);
      },
      context,
      [check, done = std::move(done)](std::exception_ptr failure) {
        if (failure) {
          // The job may have thrown after authorize succeeded; clearing the result makes sure that
          // no access survives beside the reason.
          check->authorization = {};
          check->authorization.reason = QStringLiteral("Unavailable: the database could not be reached");
        }
        done(*check);
      });
}

// remaining counts the joins still to fail: 2 fails two joins and then returns None. A negative
// value is not counted down and lasts until the next setting. reason is written only when a
// failure is returned.
RealtimeHub::JoinFailure::Mode RealtimeHub::takeJoinFailure(QString* reason) {
  if (m_joinFailure.mode == JoinFailure::Mode::None || m_joinFailure.remaining == 0) return JoinFailure::Mode::None;
  if (m_joinFailure.remaining > 0) --m_joinFailure.remaining;
  *reason = m_joinFailure.reason;
  return m_joinFailure.mode;
}

HttpBodyLimit RealtimeHub::admit(const HttpRequest& head) const {
  CallerIdentity::projectKey(head, m_keys);
  return HttpBodyLimit{4096};
}

HttpResponse RealtimeHub::handleHttp(const HttpRequest& request) {
  if (request.path != QLatin1String("/realtime/v1/api/join-failure") || request.method != QLatin1String("PUT"))
    return HttpResponse::message(404, QStringLiteral("Not found"));
  // admit only asked for a project key; changing how joins behave takes the service role.
  if (CallerIdentity::fromRequest(request, m_keys, nowSeconds()).role != QLatin1String("service_role"))
    return HttpResponse::message(403, QStringLiteral("the service key is required"));
  const QJsonObject body = QJsonDocument::fromJson(request.body).object();
  const QString mode = body.value(QStringLiteral("mode")).toString();
  // Built apart and stored at the end, so a request with an unknown mode leaves the current
  // setting as it was.
  JoinFailure failure;
  if (mode == QLatin1String("error"))
    failure.mode = JoinFailure::Mode::Error;
  else if (mode == QLatin1String("timeout"))
    failure.mode = JoinFailure::Mode::Timeout;
  else if (mode != QLatin1String("none"))
    return HttpResponse::message(400, QStringLiteral("mode must be none, error or timeout"));
  // A missing or non-numeric count becomes -1, which means no limit.
  failure.remaining = body.value(QStringLiteral("count")).toInt(-1);
  failure.reason =
      body.value(QStringLiteral("reason")).toString(QStringLiteral("Unavailable: join refused by the server"));
  m_joinFailure = failure;
  return HttpResponse::json(200, QJsonDocument(QJsonObject{}));
}

// Returns the reason for the first feed that cannot be served, or an empty string when all can.
// Database errors are turned into such a reason too, rather than thrown.
QString RealtimeHub::checkFeeds(const QList<PostgresChangeBinding>& feeds, PgConnection& db) {
  const QString refused = QStringLiteral("Unable to subscribe to changes with given parameters: ");
  try {
    for (const PostgresChangeBinding& binding : feeds) {
      const PgResult published =
          db.exec(QStringLiteral("select 1 from pg_publication_tables where pubname = 'supabase_realtime' "
                                 "and schemaname = $1 and tablename = $2"),
                  {binding.schema.toUtf8(), binding.table.toUtf8()});
      if (published.rows() == 0)
        return refused + QStringLiteral("table %1.%2 is not in the publication supabase_realtime")
                             .arg(binding.schema, binding.table);
      if (binding.column.isEmpty()) continue;
      // sqlCondition puts the column name into the SQL and leaves it to its caller to check that
      // the column exists.
      const QJsonArray columns = m_columns.of(db, binding.schema, binding.table);
      const bool known = std::any_of(columns.begin(), columns.end(), [&](const QJsonValue& c) {
        return c.toObject().value(QStringLiteral("name")).toString() == binding.column;
      });
      if (!known) return refused + QStringLiteral("column %1 does not exist").arg(binding.column);
      // A value the column's type cannot hold is refused now rather than failing every later event.
      const QString probe = QStringLiteral("select 1 from ") + quotedName(binding.schema) + QLatin1Char('.') +
                            quotedName(binding.table) + QStringLiteral(" t where false and ") + binding.sqlCondition(1);
      // "where false" yields no rows, yet Postgres still converts the parameter to the column's
      // type: id=eq.abc on an integer column raises an error, caught below. The service role is
      // used because the probe tests the value, not the caller's rights.
      readAs(db, CallerIdentity::serviceRole(),
             [&](PgConnection& connection) { return connection.exec(probe, {binding.sqlParameter()}).rows(); });
    }
  } catch (const PgError& error) {
    return refused + error.message;
  } catch (const HttpError& error) {
    return refused + errorMessage(error);
  }
  return {};
}

void RealtimeHub::relayBroadcast(const RealtimeSocket* sender, const JoinedChannel& channel,
                                 const QJsonObject& payload) {
  // Only sockets of the sender's store hear it, whatever topic a socket of another store joined.
  if (channel.access.store.isEmpty()) return;
  // A copy, so the loop stays valid if a push or an expiry closes a socket and changes m_sockets;
  // the QPointer turns null if the socket is deleted meanwhile.
  const QList<QPointer<RealtimeSocket>> sockets = m_sockets;
  for (const QPointer<RealtimeSocket>& socket : sockets) {
    if (!socket || (socket.data() == sender && !channel.broadcastSelf)) continue;
    const auto found = socket->channels().constFind(channel.topic);
    // The sender's store is not empty here, so channels without a store are left out by this
    // comparison as well.
    if (found == socket->channels().constEnd() || found->access.store != channel.access.store) continue;
    if (found->access.expired(nowSeconds())) {
      socket->expireChannel(channel.topic);
      continue;
    }
    // Each receiver gets the reference of its own join, not the sender's.
    socket->push(channel.topic, QStringLiteral("broadcast"), payload, found->joinRef);
  }
}

void RealtimeHub::deliver(const RowChange& change) {
  m_fanout.deliver(change, m_sockets);
}
