#pragma once

#include <QObject>
#include <QTimer>

#include "core/http_server.h"

class QTcpSocket;

// One client connection of the HTTP server: reads each request's head, lets its service judge it, reads the body
// only up to what the service allows (a length or chunks), hands the request over and writes the answer; requests
// follow one another on the connection. Lives as long as its socket.
class HttpConnection : public QObject {
 public:
  HttpConnection(QTcpSocket* socket, HttpServer& server);

 private:
  enum class State { Head, Body, Working, Refused };
  enum class Chunk { Size, Data, DataEnd, Trailer };

  void readInput();
  void readHead();
  // The request line and headers into m_request; false when they are malformed.
  bool parseHead(const QByteArray& head);
  // How the body travels: a length or chunks; false for any other framing.
  bool frameBody();
  void handOverToWebSocket();
  // Answers before the body: refused when one was announced, so it is not read, else answered as usual.
  void endEarly(const HttpResponse& response);
  void readBody();
  void readChunks();
  void dispatch();
  void answer(const HttpResponse& response);
  // Answers and closes without reading the rest of the request; what the client still sends is thrown away for a
  // moment, so the answer reaches it instead of a reset connection.
  void refuse(const HttpResponse& response);
  void write(const HttpResponse& response, bool close);

  QTcpSocket* m_socket;
  HttpServer& m_server;
  State m_state = State::Head;
  QTimer m_timer;
  const HttpServer::Route* m_route = nullptr;
  HttpRequest m_request;
  HttpBodyLimit m_limit;
  bool m_keepAlive = true;
  bool m_chunked = false;
  Chunk m_chunk = Chunk::Size;
  qint64 m_remaining = 0;  // body bytes still to come: of the whole body, or of the current chunk
  qint64 m_discarded = 0;  // bytes thrown away since the request was refused
};
