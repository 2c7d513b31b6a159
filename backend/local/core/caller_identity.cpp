#include "core/caller_identity.h"

#include "core/jwt.h"
#include "core/key_store.h"

namespace {

HttpError gatewayError(const QString& message) {
  return HttpError{HttpResponse::json(401, QJsonDocument(QJsonObject{{QStringLiteral("message"), message}}))};
}

HttpError tokenError(const QString& message) {
  HttpResponse r =
      HttpResponse::json(401, QJsonDocument(QJsonObject{{QStringLiteral("code"), QStringLiteral("PGRST301")},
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
  if (authorization.size() > 7 && authorization.left(7).toLower() == "bearer ") return authorization.mid(7).trimmed();
  return {};
}

CallerIdentity CallerIdentity::fromRequest(const HttpRequest& request, const ProjectKeys& keys, qint64 nowSeconds) {
  QByteArray apiKey = request.header("apikey");
  if (apiKey.isEmpty()) {
    for (const auto& [name, value] : request.query) {
      if (name == QLatin1String("apikey")) apiKey = value.toUtf8();
    }
  }
  if (apiKey.isEmpty()) throw gatewayError(QStringLiteral("No API key found in request"));
  if (apiKey != keys.anonKey && apiKey != keys.serviceRoleKey) throw gatewayError(QStringLiteral("Invalid API key"));

  CallerIdentity caller;
  caller.token = bearerToken(request);
  if (caller.token.isEmpty()) caller.token = apiKey;
  const jwt::Verification v = jwt::verify(caller.token, keys.jwtSecret, nowSeconds);
  if (!v.valid) throw tokenError(v.error);
  caller.claims = v.claims;
  caller.role = v.claims.value(QStringLiteral("role")).toString();
  if (caller.role.isEmpty()) caller.role = QStringLiteral("anon");
  if (caller.role != QLatin1String("anon") && caller.role != QLatin1String("authenticated") &&
      caller.role != QLatin1String("service_role"))
    throw tokenError(QStringLiteral("role \"%1\" does not exist").arg(caller.role));
  caller.claims.insert(QStringLiteral("role"), caller.role);
  return caller;
}

CallerIdentity CallerIdentity::serviceRole() {
  CallerIdentity caller;
  caller.role = QStringLiteral("service_role");
  caller.claims = QJsonObject{{QStringLiteral("role"), caller.role}};
  return caller;
}
