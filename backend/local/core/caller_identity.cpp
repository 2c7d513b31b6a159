/*
 * Turns a request's credentials into a role and claims, or throws the 401 answer to send. The
 * project key is checked first and must match one of the two known keys; only then is the bearer
 * token, or the key in its place, verified as a JWT. The verified claims supply the role, which
 * must be one of three known names.
 */
#include "core/caller_identity.h"

#include "core/jwt.h"
#include "core/key_store.h"

namespace {

HttpError gatewayError(const QString& message) {
  return HttpError{HttpResponse::message(401, message)};
}

// PGRST303 for a sound token refused by its time claims, PGRST301 for anything else, as current servers answer.
HttpError tokenError(const QString& message, bool timeClaims = false) {
  HttpResponse r = HttpResponse::json(
      401, QJsonDocument(QJsonObject{
               {QStringLiteral("code"), timeClaims ? QStringLiteral("PGRST303") : QStringLiteral("PGRST301")},
               {QStringLiteral("message"), message},
               {QStringLiteral("details"), QJsonValue::Null},
               {QStringLiteral("hint"), QJsonValue::Null}}));
  r.headers.append(
      {QByteArrayLiteral("WWW-Authenticate"),
       QByteArrayLiteral("Bearer error=\"invalid_token\", error_description=\"") + message.toUtf8() + '"'});
  return HttpError{r};
}

}  // namespace

QByteArray bearerToken(const HttpRequest& request) {
  const QByteArray authorization = request.header("authorization").trimmed();
  // The scheme takes 7 characters with its blank and matches in any case; "Bearer " with nothing
  // after it counts as no token.
  if (authorization.size() > 7 && authorization.left(7).toLower() == "bearer ") return authorization.mid(7).trimmed();
  return {};
}

QByteArray CallerIdentity::projectKey(const HttpRequest& request, const ProjectKeys& keys) {
  QByteArray apiKey = request.header("apikey");
  // The header wins over the address; when the query repeats the parameter, its last value counts.
  if (apiKey.isEmpty()) {
    for (const auto& [name, value] : request.query) {
      if (name == QLatin1String("apikey")) apiKey = value.toUtf8();
    }
  }
  if (apiKey.isEmpty()) throw gatewayError(QStringLiteral("No API key found in request"));
  if (apiKey != keys.anonKey && apiKey != keys.serviceRoleKey) throw gatewayError(QStringLiteral("Invalid API key"));
  return apiKey;
}

CallerIdentity CallerIdentity::fromRequest(const HttpRequest& request, const ProjectKeys& keys, qint64 nowSeconds) {
  const QByteArray apiKey = projectKey(request, keys);
  CallerIdentity caller;
  caller.token = bearerToken(request);
  // The project keys must be JWTs signed with the same secret, since a request without a bearer
  // token is verified by its key.
  if (caller.token.isEmpty()) caller.token = apiKey;
  const jwt::Verification v = jwt::verify(caller.token, keys.jwtSecret, nowSeconds);
  // Every failed outcome but Malformed is answered as PGRST303.
  if (!v.valid()) throw tokenError(v.error, v.outcome != jwt::Verification::Outcome::Malformed);
  caller.claims = v.claims;
  caller.role = v.claims.value(QStringLiteral("role")).toString();
  if (caller.role.isEmpty()) caller.role = QStringLiteral("anon");
  if (caller.role != QLatin1String("anon") && caller.role != QLatin1String("authenticated") &&
      caller.role != QLatin1String("service_role"))
    throw tokenError(QStringLiteral("role \"%1\" does not exist").arg(caller.role));
  // Written back so that the claims name a role even when the token had none and fell back to
  // anon.
  caller.claims.insert(QStringLiteral("role"), caller.role);
  return caller;
}

// No claim gives nullopt, while a claim that is not a UUID gives the null id, so callers can tell
// a token without a session from one with a bad session.
std::optional<QUuid> CallerIdentity::sessionId() const {
  const QJsonValue claim = claims.value(QStringLiteral("session_id"));
  if (claim.isUndefined()) return std::nullopt;
  // A claim that names no session cannot belong to an open one: the null id is never a session's.
  return QUuid::fromString(claim.toString());
}

HttpError sessionEndedError() {
  return tokenError(QStringLiteral("Session from session_id claim in JWT does not exist"), true);
}

// Nothing is verified here and the token stays empty.
CallerIdentity CallerIdentity::serviceRole() {
  CallerIdentity caller;
  caller.role = QStringLiteral("service_role");
  caller.claims = QJsonObject{{QStringLiteral("role"), caller.role}};
  return caller;
}
