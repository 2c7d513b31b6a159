/*
 * Serves HTTP through Qt's server while keeping the choice of service to itself. Plain requests
 * match no Qt route and so reach the missing handler, which converts them, finds the service by
 * path prefix and writes back its response. Websocket paths are the exception: they are real Qt
 * routes, since the upgrade depends on one. Services return a response or throw, and dispatch()
 * turns both into an answer.
 */
#include "core/http_router.h"

#include <QHostAddress>
#include <QHttpServerResponder>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <exception>

Q_LOGGING_CATEGORY(lcHttp, "HttpRouter")

QString HttpRequest::queryValue(const QString& name) const {
  // The first match wins. An absent name gives a null string, while one present without a value
  // gives an empty string.
  for (const auto& [key, value] : query) {
    if (key == name) return value;
  }
  return {};
}

HttpResponse HttpResponse::json(int status, const QJsonDocument& document) {
  return rawJson(status, document.toJson(QJsonDocument::Compact));
}

// The body is sent as given, so the caller must pass valid JSON.
HttpResponse HttpResponse::rawJson(int status, QByteArray body) {
  HttpResponse r;
  r.status = status;
  r.body = std::move(body);
  r.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")});
  return r;
}

HttpResponse HttpResponse::empty(int status) {
  HttpResponse r;
  r.status = status;
  return r;
}

HttpRouter::HttpRouter(QObject* parent) : QObject(parent) {
  m_server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    const HttpResponse response = dispatch(toRequest(request));
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    // The length is written here for every response, so handlers need not add the header
    // themselves.
    responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(response.body.size()));
    for (const auto& [name, value] : response.headers) responder.writeHeader(name, value);
    responder.writeBody(response.body);
  });
}

// Services are tried in the order they were added, so a longer prefix must be added before a
// shorter one that also covers it.
void HttpRouter::addService(const QString& prefix, Handler handler) {
  m_services.append({prefix, std::move(handler)});
}

void HttpRouter::addWebSocketService(const QString& path, std::function<void(std::unique_ptr<QWebSocket>)> handler) {
  // Qt upgrades a connection only when a route takes its request, so the route answers nothing to an upgrade.
  m_server.route(path, [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    if (request.value(QByteArrayLiteral("upgrade")).compare(QByteArrayLiteral("websocket"), Qt::CaseInsensitive) != 0)
      responder.write(QHttpServerResponder::StatusCode(426));
  });
  // The signal carries no socket, so the handler empties the queue of pending ones.
  connect(&m_server, &QAbstractHttpServer::newWebSocketConnection, this, [this, handler = std::move(handler)] {
    while (m_server.hasPendingWebSocketConnections()) handler(m_server.nextPendingWebSocketConnection());
  });
}

// Listens on the loopback address only. Port 0 lets the system choose, and the result is the port
// in use, or 0 on failure.
quint16 HttpRouter::listen(quint16 port) {
  return m_server.listen(QHostAddress::LocalHost, port);
}

HttpRequest HttpRouter::toRequest(const QHttpServerRequest& request) {
  HttpRequest r;
  const QMetaEnum methods = QMetaEnum::fromType<QHttpServerRequest::Method>();
  // Qt's enum key "Get" becomes "GET".
  r.method = QString::fromLatin1(methods.valueToKey(int(request.method()))).toUpper();
  r.path = request.url().path();
  const QByteArray rawQuery = request.url().query(QUrl::FullyEncoded).toUtf8();
  for (QByteArray part : rawQuery.split('&')) {
    if (part.isEmpty()) continue;
    // A plus sign means a blank only in its raw form, so this precedes the decoding, which may
    // produce real plus signs from %2B.
    part.replace('+', ' ');
    const qsizetype eq = part.indexOf('=');
    const QByteArray key = eq < 0 ? part : part.left(eq);
    const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
    r.query.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                    QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
  }
  // Header names are stored in lower case, the form in which they have to be looked up.
  for (const auto& [name, value] : request.headers()) r.headers.insert(name.toLower(), value);
  r.body = request.body();
  return r;
}

HttpResponse HttpRouter::dispatch(const HttpRequest& request) const {
  for (const auto& [prefix, handler] : m_services) {
    // The slash keeps a prefix to whole path segments: "/auth" takes "/auth" and "/auth/user", but
    // not "/authors".
    if (request.path == prefix || request.path.startsWith(prefix + QLatin1Char('/'))) {
      try {
        return handler(request);
      } catch (const HttpError& error) {
        return error.response;
      } catch (const std::exception& error) {
        // The cause goes to the log only; the client gets a general message.
        qCWarning(lcHttp) << request.method << request.path << "failed:" << error.what();
        return HttpResponse::json(
            500, QJsonDocument(QJsonObject{{QStringLiteral("message"), QStringLiteral("internal error")}}));
      }
    }
  }
  return HttpResponse::json(
      404,
      QJsonDocument(QJsonObject{{QStringLiteral("message"), QStringLiteral("no Route matched with those values")}}));
}
