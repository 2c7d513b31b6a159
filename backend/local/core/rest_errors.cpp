/*
 * Turns errors into PostgREST-shaped HTTP responses. The overload for database errors picks a
 * status from the SQLSTATE and passes code, message, detail and hint to the general one, which
 * builds the body and the Proxy-Status header.
 */
#include "core/rest_errors.h"

#include <QJsonObject>
#include <QRegularExpression>

#include "core/pg_connection.h"

HttpError restError(int status, const QString& code, const QString& message, const QJsonValue& details,
                    const QJsonValue& hint) {
  HttpResponse r = HttpResponse::json(status, QJsonDocument(QJsonObject{{QStringLiteral("code"), code},
                                                                        {QStringLiteral("message"), message},
                                                                        {QStringLiteral("details"), details},
                                                                        {QStringLiteral("hint"), hint}}));
  r.headers.append({QByteArrayLiteral("Proxy-Status"), QByteArrayLiteral("PostgREST; error=") + code.toUtf8()});
  return HttpError{r};
}

namespace {

// Exact states are tested before the two-character classes, and that order matters: P0001, a plain
// raise exception, gives 400, while other P0 states give 500.
int statusFor(const QString& state, bool anonymous) {
  // Permission denied: signing in may help an anonymous caller, but not one already signed in.
  if (state == QLatin1String("42501")) return anonymous ? 401 : 403;
  if (state == QLatin1String("23505") || state == QLatin1String("23503")) return 409;
  if (state == QLatin1String("42883") || state == QLatin1String("42P01")) return 404;
  if (state == QLatin1String("57014")) return 500;
  if (state == QLatin1String("P0001")) return 400;
  // A procedure names its HTTP status with SQLSTATE PTxyz, as PostgREST lets it.
  static const QRegularExpression statusState(QStringLiteral("^PT([1-5][0-9][0-9])$"));
  // A state of PT404 gives status 404; PT600 does not match and falls through to 400.
  if (const QRegularExpressionMatch m = statusState.match(state); m.hasMatch()) return m.captured(1).toInt();
  // A write in a read-only request: a GET of a procedure that changes data.
  if (state == QLatin1String("25006")) return 405;
  // Class 08 covers connection failures and 53 exhausted resources, so 08006 gives 503.
  if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("53"))) return 503;
  if (state.startsWith(QLatin1String("40")) || state.startsWith(QLatin1String("XX")) ||
      state.startsWith(QLatin1String("P0")))
    return 500;
  return 400;
}

// PostgreSQL may leave out detail and hint; they then appear as JSON null, not as empty strings.
QJsonValue orNull(const QString& text) {
  return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

}  // namespace

HttpError restError(const PgError& error, bool anonymous) {
  return restError(statusFor(error.sqlState, anonymous), error.sqlState, error.message, orNull(error.detail),
                   orNull(error.hint));
}
