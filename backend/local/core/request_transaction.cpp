#include "core/request_transaction.h"

#include <QJsonDocument>

#include "core/rest_errors.h"

void runAsCaller(PgConnection& db, const CallerIdentity& caller, const HttpRequest& request, bool readOnly,
                 const std::function<void(PgConnection&)>& work) {
  // The hosted roles' limits; the service role gets the API connection's own, so no request runs unbounded.
  const QByteArray timeout = caller.role == QLatin1String("anon") ? QByteArrayLiteral("3s") : QByteArrayLiteral("8s");
  try {
    db.execScript(readOnly ? QStringLiteral("begin isolation level read committed read only")
                           : QStringLiteral("begin isolation level read committed read write"));
    // The session check rides on the settings' statement, so it costs no extra round trip.
    const std::optional<QUuid> session = caller.sessionId();
    const PgResult settings = db.exec(
        QStringLiteral("select set_config('search_path', 'public, extensions', true), "
                       "set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
                       "set_config('request.method', $3, true), set_config('request.path', $4, true), "
                       "set_config('statement_timeout', $5, true), $6::uuid is null or auth.session_is_open($6::uuid)"),
        {caller.role.toUtf8(), QJsonDocument(caller.claims).toJson(QJsonDocument::Compact), request.method.toUtf8(),
         request.path.toUtf8(), timeout,
         session ? PgParam(session->toString(QUuid::WithoutBraces).toUtf8()) : PgParam()});
    if (settings.text(0, 6) != QLatin1String("t")) throw sessionEndedError();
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
