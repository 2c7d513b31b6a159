#pragma once

#include <QHttpServer>
#include <QObject>
#include <functional>
#include <memory>

#include "core/http_types.h"

class QWebSocket;

// Accepts HTTP on loopback and hands each request to the service registered for its path prefix
// (/rest/v1, /auth/v1, ...). Each service lives in its own files and only sees HttpRequest/HttpResponse.
class HttpRouter : public QObject {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  explicit HttpRouter(QObject* parent = nullptr);
  void addService(const QString& prefix, Handler handler);
  // Hands the websocket upgrades of this path to the handler; a plain request there gets 426.
  void addWebSocketService(const QString& path, std::function<void(std::unique_ptr<QWebSocket>)> handler);
  // Returns the bound port (useful with 0), or 0 when listening failed.
  quint16 listen(quint16 port);

  static HttpRequest toRequest(const QHttpServerRequest& request);

 private:
  HttpResponse dispatch(const HttpRequest& request) const;
  QHttpServer m_server;
  QList<QPair<QString, Handler>> m_services;
};
