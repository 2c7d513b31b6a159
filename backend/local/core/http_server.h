#pragma once

#include <QObject>
#include <QTcpServer>
#include <QWebSocketServer>
#include <functional>
#include <memory>

#include "core/http_types.h"

class DatabasePool;
class PgConnection;
class QTcpSocket;
class QWebSocket;

// HTTP/1.1 on loopback, read by our own small parser so that a request is judged by its head (key, size) before
// any of its body is read, and so its work can leave the event loop. Each request goes to the service registered
// for its path prefix (/rest/v1, /auth/v1, ...); each service lives in its own files and sees only
// HttpRequest/HttpResponse. Websocket upgrades of one path are handed over untouched.
class HttpServer : public QObject {
 public:
  // Judges a request from its head alone: throws HttpError to refuse it before the body is read, else says how
  // large its body may be. Runs on the event loop.
  using Admit = std::function<HttpBodyLimit(const HttpRequest& head)>;
  // Answers a whole request on one of the pool's threads with one of its connections.
  using Handler = std::function<HttpResponse(const HttpRequest&, PgConnection&)>;
  // Answers on the event loop; for services that only touch the server's own state.
  using LocalHandler = std::function<HttpResponse(const HttpRequest&)>;

  explicit HttpServer(QObject* parent = nullptr);
  void addService(const QString& prefix, Admit admit, DatabasePool& pool, Handler handler);
  void addLocalService(const QString& prefix, Admit admit, LocalHandler handler);
  // Hands the websocket upgrades of this path to `accept`; a plain request there gets 426.
  void addWebSocketService(const QString& path, std::function<void(std::unique_ptr<QWebSocket>)> accept);
  // Returns the bound port (useful with 0), or 0 when listening failed.
  quint16 listen(quint16 port);

  struct Route {
    QString prefix;
    Admit admit;
    DatabasePool* pool = nullptr;
    Handler handler;
    LocalHandler localHandler;
  };
  // The service of a path, or null.
  const Route* route(const QString& path) const;
  bool isWebSocketPath(const QString& path) const { return !m_webSocketPath.isEmpty() && path == m_webSocketPath; }
  // Runs a request whose body has been read; `reply` gets the answer on the event loop unless `context` is gone.
  void serve(const Route& route, HttpRequest request, QObject* context, std::function<void(HttpResponse)> reply);
  // Gives a socket whose head (only peeked at) asks for a websocket to the websocket service.
  void upgrade(QTcpSocket* socket);

 private:
  QTcpServer m_tcp;
  QWebSocketServer m_webSockets;
  QList<Route> m_routes;
  QString m_webSocketPath;
};
