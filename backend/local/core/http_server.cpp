/*
 * Registers services by path prefix, accepts loopback connections and turns each request into a
 * response. Every accepted socket goes to an HttpConnection, which gets a reference to this
 * server. A matched route either answers at once through its local handler or runs its handler on
 * the database pool, and both paths turn exceptions into responses the same way. Register services
 * before requests are served, since route() returns pointers into the list and a later append may
 * move its elements.
 */
#include "core/http_server.h"

#include <QTcpSocket>
#include <QWebSocket>
#include <exception>

#include "core/database_pool.h"
#include "core/http_connection.h"
#include "core/logging.h"
#include "core/pg_connection.h"

namespace {

// Rethrows the stored failure to sort it by type. An HttpError carries its own response; the text
// of other exceptions goes to the log, and the client sees a plain 500.
HttpResponse answerOf(const HttpRequest& request, const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const HttpError& error) {
    return error.response;
  } catch (const std::exception& error) {
    qCWarning(lcServerHttp).noquote() << "[HttpServer]" << request.method << request.path << "failed:" << error.what();
  }
  return HttpResponse::message(500, QStringLiteral("internal error"));
}

}  // namespace

HttpServer::HttpServer(QObject* parent)
    : QObject(parent), m_webSockets(QStringLiteral("zelmora-backend"), QWebSocketServer::NonSecureMode) {
  connect(&m_tcp, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = m_tcp.nextPendingConnection()) new HttpConnection(socket, *this);
  });
}

void HttpServer::addService(const QString& prefix, Admit admit, DatabasePool& pool, Handler handler) {
  m_routes.append(Route{prefix, std::move(admit), &pool, std::move(handler), {}});
}

void HttpServer::addLocalService(const QString& prefix, Admit admit, LocalHandler handler) {
  m_routes.append(Route{prefix, std::move(admit), nullptr, {}, std::move(handler)});
}

void HttpServer::addWebSocketService(const QString& path, std::function<void(std::unique_ptr<QWebSocket>)> accept) {
  m_webSocketPath = path;
  connect(&m_webSockets, &QWebSocketServer::newConnection, this, [this, accept = std::move(accept)] {
    while (m_webSockets.hasPendingConnections())
      accept(std::unique_ptr<QWebSocket>(m_webSockets.nextPendingConnection()));
  });
}

quint16 HttpServer::listen(quint16 port) {
  return m_tcp.listen(QHostAddress::LocalHost, port) ? m_tcp.serverPort() : 0;
}

const HttpServer::Route* HttpServer::route(const QString& path) const {
  // The first match in registration order wins. The added slash lets "/rest/v1" match
  // "/rest/v1/items" but not "/rest/v10".
  for (const Route& route : m_routes) {
    if (path == route.prefix || path.startsWith(route.prefix + QLatin1Char('/'))) return &route;
  }
  return nullptr;
}

void HttpServer::serve(const Route& route, HttpRequest request, QObject* context,
                       std::function<void(HttpResponse)> reply) {
  if (!route.pool) {
    HttpResponse response;
    try {
      response = route.localHandler(request);
    } catch (...) {
      response = answerOf(request, std::current_exception());
    }
    reply(response);
    return;
  }
  // Shared by both lambdas: the work fills it in, and the completion reads it only when there was
  // no failure.
  auto response = std::make_shared<HttpResponse>();
  route.pool->run([handler = route.handler, request, response](PgConnection& db) { *response = handler(request, db); },
                  context,
                  [request, response, reply = std::move(reply)](std::exception_ptr failure) {
                    reply(failure ? answerOf(request, failure) : *response);
                  });
}

void HttpServer::upgrade(QTcpSocket* socket) {
  m_webSockets.handleConnection(socket);
}
