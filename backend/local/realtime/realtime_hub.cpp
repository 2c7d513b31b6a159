#include "realtime/realtime_hub.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>

#include "core/caller_identity.h"
#include "core/jwt.h"
#include "core/key_store.h"
#include "core/pg_connection.h"
#include "core/request_transaction.h"
#include "realtime/realtime_change_listener.h"
#include "realtime/realtime_socket.h"

Q_LOGGING_CATEGORY(lcRealtime, "RealtimeHub")

namespace {

qint64 nowSeconds() {
  return QDateTime::currentSecsSinceEpoch();
}

QString quotedName(const QString& name) {
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

HttpResponse messageError(int status, const QString& message) {
  return HttpResponse::json(status, QJsonDocument(QJsonObject{{QStringLiteral("message"), message}}));
}

QString errorMessage(const HttpError& error) {
  return QJsonDocument::fromJson(error.response.body).object().value(QStringLiteral("message")).toString();
}

// Runs a read as the token's role and claims, so row-level security decides what it sees.
template <typename Read>
auto readAs(PgConnection& db, const CallerIdentity& caller, Read read) {
  HttpRequest request;
  request.method = QStringLiteral("GET");
  request.path = RealtimeHub::socketPath();
  decltype(read(db)) result{};
  runAsCaller(db, caller, request, true, [&](PgConnection& connection) { result = read(connection); });
  return result;
}

}  // namespace

RealtimeHub::RealtimeHub(PgConnection& db, const ProjectKeys& keys, QString listenConnectionInfo, QObject* parent)
    : QObject(parent), m_db(db), m_keys(keys), m_listenConnectionInfo(std::move(listenConnectionInfo)) {}

RealtimeHub::~RealtimeHub() = default;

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
  for (const QByteArray& name : socket->request().rawHeaderList())
    handshake.headers.insert(name.toLower(), socket->request().rawHeader(name));
  CallerIdentity keyHolder;
  try {
    keyHolder = CallerIdentity::fromRequest(handshake, m_keys, nowSeconds());
  } catch (const HttpError& error) {
    QWebSocket* refused = socket.release();
    connect(refused, &QWebSocket::disconnected, refused, &QObject::deleteLater);
    refused->close(QWebSocketProtocol::CloseCodePolicyViolated, errorMessage(error));
    return;
  }

  auto* client = new RealtimeSocket(std::move(socket), keyHolder.token, *this);
  client->setParent(this);
  m_sockets << client;
  connect(client, &RealtimeSocket::closed, this, [this, client] {
    m_sockets.removeAll(client);
    client->deleteLater();
  });
}

RealtimeHub::Authorization RealtimeHub::authorize(const QByteArray& token) {
  Authorization result;
  const jwt::Verification v = jwt::verify(token, m_keys.jwtSecret, nowSeconds(), 0);
  if (v.expired) {
    const qint64 ago = nowSeconds() - qint64(v.claims.value(QStringLiteral("exp")).toDouble());
    result.reason = QStringLiteral("InvalidJWTExpiration: Token has expired %1 seconds ago").arg(ago);
    return result;
  }
  if (!v.valid) {
    result.reason = QStringLiteral("Unauthorized: ") + v.error;
    return result;
  }
  RealtimeAccess access;
  access.caller.token = token;
  access.caller.claims = v.claims;
  access.caller.role = v.claims.value(QStringLiteral("role")).toString(QStringLiteral("anon"));
  const QString& role = access.caller.role;
  if (role != QLatin1String("anon") && role != QLatin1String("authenticated") &&
      role != QLatin1String("service_role")) {
    result.reason = QStringLiteral("Unauthorized: role \"%1\" does not exist").arg(role);
    return result;
  }
  access.caller.claims.insert(QStringLiteral("role"), role);
  access.expiresAt = qint64(v.claims.value(QStringLiteral("exp")).toDouble());
  if (role == QLatin1String("authenticated")) {
    // The store is the owner's account, also for the owner's staff; the schema's own function knows which.
    try {
      access.store = readAs(m_db, access.caller, [](PgConnection& db) {
        const PgResult r = db.exec(QStringLiteral("select public.current_store_id()::text"));
        return r.rows() == 1 && !r.isNull(0, 0) ? r.text(0, 0) : QString();
      });
    } catch (const HttpError& error) {
      qCWarning(lcRealtime) << "store of a token not found:" << errorMessage(error);
      result.reason = QStringLiteral("Unauthorized: ") + errorMessage(error);
      return result;
    }
  }
  result.access = access;
  return result;
}

RealtimeHub::JoinFailure::Mode RealtimeHub::takeJoinFailure(QString* reason) {
  if (m_joinFailure.mode == JoinFailure::Mode::None || m_joinFailure.remaining == 0) return JoinFailure::Mode::None;
  if (m_joinFailure.remaining > 0) --m_joinFailure.remaining;
  *reason = m_joinFailure.reason;
  return m_joinFailure.mode;
}

HttpResponse RealtimeHub::handleHttp(const HttpRequest& request) {
  if (request.path != QLatin1String("/realtime/v1/api/join-failure") || request.method != QLatin1String("PUT"))
    return messageError(404, QStringLiteral("Not found"));
  try {
    if (CallerIdentity::fromRequest(request, m_keys, nowSeconds()).role != QLatin1String("service_role"))
      return messageError(403, QStringLiteral("the service key is required"));
  } catch (const HttpError& error) {
    return error.response;
  }
  const QJsonObject body = QJsonDocument::fromJson(request.body).object();
  const QString mode = body.value(QStringLiteral("mode")).toString();
  JoinFailure failure;
  if (mode == QLatin1String("error"))
    failure.mode = JoinFailure::Mode::Error;
  else if (mode == QLatin1String("timeout"))
    failure.mode = JoinFailure::Mode::Timeout;
  else if (mode != QLatin1String("none"))
    return messageError(400, QStringLiteral("mode must be none, error or timeout"));
  failure.remaining = body.value(QStringLiteral("count")).toInt(-1);
  failure.reason =
      body.value(QStringLiteral("reason")).toString(QStringLiteral("Unavailable: join refused by the server"));
  m_joinFailure = failure;
  return HttpResponse::json(200, QJsonDocument(QJsonObject{}));
}

QString RealtimeHub::checkBindings(const RealtimeChannel& channel) {
  const QString refused = QStringLiteral("Unable to subscribe to changes with given parameters: ");
  try {
    for (const PostgresChangeBinding& binding : channel.bindings) {
      const PgResult published =
          m_db.exec(QStringLiteral("select 1 from pg_publication_tables where pubname = 'supabase_realtime' "
                                   "and schemaname = $1 and tablename = $2"),
                    {binding.schema.toUtf8(), binding.table.toUtf8()});
      if (published.rows() == 0)
        return refused + QStringLiteral("table %1.%2 is not in the publication supabase_realtime")
                             .arg(binding.schema, binding.table);
      if (binding.column.isEmpty()) continue;
      const QJsonArray columns = columnsOf(binding.schema, binding.table);
      const bool known = std::any_of(columns.begin(), columns.end(), [&](const QJsonValue& c) {
        return c.toObject().value(QStringLiteral("name")).toString() == binding.column;
      });
      if (!known) return refused + QStringLiteral("column %1 does not exist").arg(binding.column);
      // A value the column's type cannot hold is refused now rather than failing every later event.
      const QString probe = QStringLiteral("select 1 from ") + quotedName(binding.schema) + QLatin1Char('.') +
                            quotedName(binding.table) + QStringLiteral(" t where false and ") + binding.sqlCondition(1);
      readAs(m_db, CallerIdentity::serviceRole(),
             [&](PgConnection& db) { return db.exec(probe, {binding.sqlParameter()}).rows(); });
    }
  } catch (const PgError& error) {
    return refused + error.message;
  } catch (const HttpError& error) {
    return refused + errorMessage(error);
  }
  return {};
}

QJsonArray RealtimeHub::columnsOf(const QString& schema, const QString& table) {
  const QString name = schema + QLatin1Char('.') + table;
  const auto cached = m_columns.constFind(name);
  if (cached != m_columns.constEnd()) return *cached;
  const PgResult r =
      m_db.exec(QStringLiteral("select a.attname, t.typname from pg_attribute a join pg_type t on t.oid = a.atttypid "
                               "join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace "
                               "where n.nspname = $1 and c.relname = $2 and a.attnum > 0 and not a.attisdropped "
                               "order by a.attnum"),
                {schema.toUtf8(), table.toUtf8()});
  QJsonArray columns;
  for (int i = 0; i < r.rows(); ++i)
    columns << QJsonObject{{QStringLiteral("name"), r.text(i, 0)}, {QStringLiteral("type"), r.text(i, 1)}};
  if (!columns.isEmpty()) m_columns.insert(name, columns);
  return columns;
}

void RealtimeHub::relayBroadcast(const RealtimeSocket* sender, const RealtimeChannel& channel,
                                 const QJsonObject& payload) {
  // Only sockets of the sender's store hear it, whatever topic a socket of another store joined.
  if (channel.access.store.isEmpty()) return;
  const QList<QPointer<RealtimeSocket>> sockets = m_sockets;
  for (const QPointer<RealtimeSocket>& socket : sockets) {
    if (!socket || (socket.data() == sender && !channel.broadcastSelf)) continue;
    const auto found = socket->channels().constFind(channel.topic);
    if (found == socket->channels().constEnd() || found->access.store != channel.access.store) continue;
    if (found->access.expired(nowSeconds())) {
      socket->expireChannel(channel.topic);
      continue;
    }
    socket->push(channel.topic, QStringLiteral("broadcast"), payload, found->joinRef);
  }
}

QList<qint64> RealtimeHub::visibleBindings(const RealtimeChannel& channel, const RowChange& change,
                                           QJsonObject* record) {
  QList<const PostgresChangeBinding*> candidates;
  for (const PostgresChangeBinding& binding : channel.bindings) {
    if (binding.matches(change)) candidates << &binding;
  }
  QList<qint64> ids;
  if (candidates.isEmpty()) return ids;

  if (change.type == QLatin1String("DELETE")) {
    // The row is gone, so its owner decides; a deletion carries only the key, and no filter can apply to it.
    if (change.store.isEmpty() || change.store == channel.access.store ||
        channel.access.caller.role == QLatin1String("service_role")) {
      for (const PostgresChangeBinding* binding : candidates) ids << binding->id;
    }
    return ids;
  }

  QString sql = QStringLiteral("select to_jsonb(t)::text");
  QList<PgParam> params;
  for (const QJsonValue& value : change.key)
    params << (value.isNull() ? PgParam() : PgParam(value.toVariant().toString().toUtf8()));
  for (const PostgresChangeBinding* binding : candidates) {
    sql += QStringLiteral(", ") + binding->sqlCondition(int(params.size()) + 1);
    if (!binding->column.isEmpty()) params << binding->sqlParameter();
  }
  sql += QStringLiteral(" from ") + quotedName(change.schema) + QLatin1Char('.') + quotedName(change.table) +
         QStringLiteral(" t where ");
  int keyIndex = 0;
  for (auto it = change.key.constBegin(); it != change.key.constEnd(); ++it, ++keyIndex)
    sql += (keyIndex ? QStringLiteral(" and t.") : QStringLiteral("t.")) + quotedName(it.key()) +
           QStringLiteral(" = $") + QString::number(keyIndex + 1);

  const auto read = [&](PgConnection& db) {
    const PgResult r = db.exec(sql, params);
    QList<qint64> visible;
    if (r.rows() != 1) return visible;
    *record = QJsonDocument::fromJson(r.bytes(0, 0)).object();
    for (int i = 0; i < candidates.size(); ++i) {
      if (r.text(0, i + 1) == QLatin1String("t")) visible << candidates[i]->id;
    }
    return visible;
  };
  return readAs(m_db, channel.access.caller, read);
}

void RealtimeHub::deliver(const RowChange& change) {
  if (change.key.isEmpty()) return;
  const QList<QPointer<RealtimeSocket>> sockets = m_sockets;
  for (const QPointer<RealtimeSocket>& socket : sockets) {
    if (!socket) continue;
    const QHash<QString, RealtimeChannel> channels = socket->channels();
    for (const RealtimeChannel& channel : channels) {
      if (channel.access.expired(nowSeconds())) {
        socket->expireChannel(channel.topic);
        continue;
      }
      QJsonObject record;
      QList<qint64> ids;
      QJsonArray columns;
      try {
        ids = visibleBindings(channel, change, &record);
        if (!ids.isEmpty()) columns = columnsOf(change.schema, change.table);
      } catch (const HttpError& error) {
        qCWarning(lcRealtime) << "change of" << change.table << "not delivered:" << errorMessage(error);
        continue;
      } catch (const PgError& error) {
        qCWarning(lcRealtime) << "change of" << change.table << "not delivered:" << error.message;
        continue;
      }
      if (ids.isEmpty()) continue;
      QJsonArray idList;
      for (qint64 id : ids) idList << id;
      const QJsonObject data{{QStringLiteral("schema"), change.schema},
                             {QStringLiteral("table"), change.table},
                             {QStringLiteral("commit_timestamp"), change.commitTimestamp},
                             {QStringLiteral("type"), change.type},
                             {QStringLiteral("columns"), columns},
                             {QStringLiteral("record"), record},
                             {QStringLiteral("old_record"), change.oldKey},
                             {QStringLiteral("errors"), QJsonValue::Null}};
      socket->push(channel.topic, QStringLiteral("postgres_changes"),
                   QJsonObject{{QStringLiteral("ids"), idList}, {QStringLiteral("data"), data}}, channel.joinRef);
    }
  }
}
