#include "core/request_transaction.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/rest_errors.h"

namespace {

// The request's headers as PostgREST hands them to SQL, with the caller's address where a hosted project's gateway
// puts it. This server is the gateway, so what a client claims about its own address is not passed on.
QByteArray headersJson(const HttpRequest& request) {
  QJsonObject headers;
  for (auto it = request.headers.constBegin(); it != request.headers.constEnd(); ++it)
    headers.insert(QString::fromLatin1(it.key()), QString::fromUtf8(it.value()));
  headers.remove(QStringLiteral("cf-connecting-ip"));
  headers.remove(QStringLiteral("x-real-ip"));
  headers.insert(QStringLiteral("x-forwarded-for"), request.peer);
  return QJsonDocument(headers).toJson(QJsonDocument::Compact);
}

}  // namespace

void runAsCaller(PgConnection& db, const CallerIdentity& caller, const HttpRequest& request, bool readOnly,
                 const std::function<void(PgConnection&)>& work) {
  // The hosted roles' limits; the service role gets the API connection's own, so no request runs unbounded.
  const QByteArray timeout = caller.role == QLatin1String("anon") ? QByteArrayLiteral("3s") : QByteArrayLiteral("8s");
  try {
    db.execScript(readOnly ? QStringLiteral("begin isolation level read committed read only")
                           : QStringLiteral("begin isolation level read committed read write"));
    // The session check rides on the settings' statement, so it costs no extra round trip.
    const std::optional<QUuid> session = caller.sessionId();
    const PgResult settings =
        db.exec(QStringLiteral("select set_config('search_path', 'public, extensions', true), "
                               "set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
                               "set_config('request.method', $3, true), set_config('request.path', $4, true), "
                               "set_config('statement_timeout', $5, true), set_config('request.headers', $6, true), "
                               "$7::uuid is null or auth.session_is_open($7::uuid)"),
                {caller.role.toUtf8(), QJsonDocument(caller.claims).toJson(QJsonDocument::Compact),
                 request.method.toUtf8(), request.path.toUtf8(), timeout, headersJson(request),
                 session ? PgParam(session->toString(QUuid::WithoutBraces).toUtf8()) : PgParam()});
    if (settings.text(0, 7) != QLatin1String("t")) throw sessionEndedError();
    work(db);
    db.execScript(QStringLiteral("commit"));
  } catch (const PgError& error) {
    db.rollbackQuietly();
    throw restError(error, caller.role == QLatin1String("anon"));
  } catch (...) {
    db.rollbackQuietly();
    throw;
  }
}
