/*
 * Drives one socket through a state machine: Head until a full request head is buffered, Body
 * while a body arrives, Working while the server prepares the answer, then Head again. A request
 * that cannot be accepted ends in Refused, where the rest of the input is discarded until the
 * connection closes. A single timer covers both the idle limit and the linger after a refusal, and
 * aborts the socket when it fires. Everything runs from the socket's signals, so each step must
 * cope with partial input and resume later.
 */
#include "core/http_connection.h"

#include <QDateTime>
#include <QLocale>
#include <QTcpSocket>
#include <QUrl>

namespace {

// The request line and headers; a long `in` list of ids fits with room to spare.
constexpr qint64 kMaxHeadBytes = 128 * 1024;
// The most that may wait unread without completing a chunk's size line.
constexpr qint64 kMaxChunkLine = 1024;
// Counts silence between arrivals in a body, not its total time; it is off while a request is
// being served.
constexpr int kIdleMs = 60 * 1000;
// How long, and how much of, a refused request's remaining body is read and thrown away before the connection
// closes: enough for the client to read the answer, too little for a flood to cost the server its time.
constexpr int kLingerMs = 2000;
constexpr qint64 kLingerBytes = 8 * 1024 * 1024;

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 300:
      return "Multiple Choices";
    case 303:
      return "See Other";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 409:
      return "Conflict";
    case 413:
      return "Content Too Large";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 422:
      return "Unprocessable Content";
    case 426:
      return "Upgrade Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    // Clients act on the number, so a status without its own phrase still works.
    default:
      return "Status";
  }
}

HttpResponse badRequest(const QString& why) {
  return HttpResponse::message(400, why);
}

// Path decoded; the query split at & and = and each part decoded, '+' read as a blank.
bool parseTarget(const QByteArray& target, HttpRequest& request) {
  // Only targets that start with a slash are taken; a full URL or "*" is malformed here.
  if (!target.startsWith('/')) return false;
  const QUrl url = QUrl::fromEncoded(target);
  if (!url.isValid()) return false;
  request.path = url.path();
  const QByteArray rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
  // Splitting and the '+' replacement come before percent-decoding, so an encoded %26 or %2B stays
  // part of its value. "a=1&&b" gives a with "1" and b with an empty value.
  for (QByteArray part : rawQuery.split('&')) {
    if (part.isEmpty()) continue;
    part.replace('+', ' ');
    const qsizetype eq = part.indexOf('=');
    const QByteArray key = eq < 0 ? part : part.left(eq);
    const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
    request.query.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                          QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
  }
  return true;
}

}  // namespace

// The socket is the parent, so deleting it on disconnect deletes this object too.
HttpConnection::HttpConnection(QTcpSocket* socket, HttpServer& server)
    : QObject(socket), m_socket(socket), m_server(server) {
  // Qt stops reading from the network once this much waits unread, so a client sending faster than its request is
  // handled is held back by TCP instead of filling memory.
  m_socket->setReadBufferSize(kMaxHeadBytes);
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, m_socket, &QTcpSocket::abort);
  connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readInput);
  connect(m_socket, &QTcpSocket::disconnected, this, [this] { m_socket->deleteLater(); });
  m_timer.start(kIdleMs);
  // Bytes that arrived before readyRead was connected would otherwise wait for the next signal.
  readInput();
}

// Goes on after a change of state because the bytes already buffered may raise no further
// readyRead. It stops when a step leaves the state as it was, which means that more input is
// needed or that answer() has already read on by itself.
void HttpConnection::readInput() {
  State before;
  do {
    before = m_state;
    switch (m_state) {
      case State::Head:
        readHead();
        break;
      case State::Body:
        readBody();
        break;
      case State::Working:
        return;  // the next request waits in the buffer until this one is answered
      case State::Refused:
        m_discarded += m_socket->skip(m_socket->bytesAvailable());
        if (m_discarded > kLingerBytes) m_socket->abort();
        return;
    }
  } while (m_state != before && m_socket->bytesAvailable() > 0);
}

void HttpConnection::readHead() {
  // Only peeked at, because the head may still be incomplete or may belong to the websocket
  // server.
  const QByteArray buffered = m_socket->peek(kMaxHeadBytes);
  const qsizetype end = buffered.indexOf("\r\n\r\n");
  if (end < 0) {
    // The read buffer holds no more than this, so waiting longer could never complete the head.
    if (buffered.size() >= kMaxHeadBytes)
      refuse(HttpResponse::message(431, QStringLiteral("Request header fields too large")));
    return;
  }
  m_timer.start(kIdleMs);
  if (!parseHead(buffered.left(end))) {
    refuse(badRequest(QStringLiteral("malformed request head")));
    return;
  }
  const bool webSocketPath = m_server.isWebSocketPath(m_request.path);
  if (webSocketPath && m_request.method == QLatin1String("GET") &&
      m_request.header("upgrade").toLower() == "websocket") {
    handOverToWebSocket();
    return;
  }
  // The 4 bytes are the blank line that ends the head; what follows in the buffer is body or the
  // next request.
  m_socket->skip(end + 4);
  if (!frameBody()) {
    refuse(badRequest(QStringLiteral("unsupported body framing")));
    return;
  }
  m_route = webSocketPath ? nullptr : m_server.route(m_request.path);
  if (!m_route) {
    endEarly(webSocketPath ? HttpResponse::empty(426)
                           : HttpResponse::message(404, QStringLiteral("no Route matched with those values")));
    return;
  }
  // The service judges the head alone, before any of the body is read, and sets the size limit for
  // it.
  try {
    m_limit = m_route->admit(m_request);
  } catch (const HttpError& error) {
    endEarly(error.response);
    return;
  }
  // For chunks m_remaining is still 0 here; readChunks() checks their total as they come.
  if (m_remaining > m_limit.maxBytes) {
    refuse(m_limit.tooLarge);
    return;
  }
  if (!m_chunked && m_remaining == 0) {
    dispatch();
    return;
  }
  // Sent only after every check has passed, so a client that waits for it does not send a body
  // that would be refused.
  if (m_request.header("expect").toLower() == "100-continue") m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
  m_chunk = Chunk::Size;
  m_state = State::Body;
}

// Starts from a fresh request, since dispatch() moved the last one away. Lines are split at the
// line feed, and trimming removes the carriage return.
bool HttpConnection::parseHead(const QByteArray& head) {
  m_request = HttpRequest();
  m_request.peer = m_socket->peerAddress().toString();
  QList<QByteArray> lines = head.split('\n');
  const QList<QByteArray> requestLine = lines.takeFirst().trimmed().split(' ');
  if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.") || !parseTarget(requestLine[1], m_request))
    return false;
  m_request.method = QString::fromLatin1(requestLine[0]).toUpper();
  for (const QByteArray& line : lines) {
    const qsizetype colon = line.indexOf(':');
    // Refuses a line without a name and the old folded form, where a leading blank continues the
    // header above.
    if (colon <= 0 || line.startsWith(' ') || line.startsWith('\t')) return false;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    // A repeated header becomes one list: "a" and then "b" are stored as "a, b".
    const auto known = m_request.headers.find(name);
    if (known == m_request.headers.end())
      m_request.headers.insert(name, value);
    else
      *known += ", " + value;
  }
  const QByteArray connection = m_request.header("connection").toLower();
  // HTTP/1.1 stays open unless told to close; other 1.x versions close unless asked to stay open.
  m_keepAlive = requestLine[2] == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");
  return true;
}

bool HttpConnection::frameBody() {
  const QByteArray transfer = m_request.header("transfer-encoding").toLower();
  const QByteArray length = m_request.header("content-length");
  bool lengthOk = true;
  m_chunked = transfer.contains("chunked");
  // Chunked framing overrides a stated length, and no length means no body. "-1" parses as a
  // number, so the sign is checked separately below.
  m_remaining = m_chunked || length.isEmpty() ? 0 : length.toLongLong(&lengthOk);
  return (transfer.isEmpty() || m_chunked) && lengthOk && m_remaining >= 0;
}

void HttpConnection::handOverToWebSocket() {
  // The websocket server reads the same head again, so it was only peeked at.
  m_timer.stop();
  // This removes only the socket's connections to this object. The timer's link to abort()
  // remains, which is why the timer had to be stopped first.
  disconnect(m_socket, nullptr, this, nullptr);
  m_socket->setReadBufferSize(0);
  // Detached so that the socket's new owner does not delete this object with it; deleteLater() is
  // needed because one of its own methods is still running.
  setParent(nullptr);
  deleteLater();
  m_server.upgrade(m_socket);
}

void HttpConnection::endEarly(const HttpResponse& response) {
  if (m_chunked || m_remaining > 0)
    refuse(response);
  else
    answer(response);
}

void HttpConnection::readBody() {
  m_timer.start(kIdleMs);
  if (m_chunked) {
    readChunks();
    return;
  }
  // Takes no more than this body's share, leaving the start of a following request in the buffer.
  const qint64 n = qMin(m_remaining, m_socket->bytesAvailable());
  m_request.body += m_socket->read(n);
  m_remaining -= n;
  if (m_remaining == 0) dispatch();
}

// Resumes at m_chunk on each call. For "5\r\nhello\r\n0\r\n\r\n", Size reads 5, Data takes
// "hello", DataEnd takes the line break, Size reads 0, and Trailer meets the empty line and
// dispatches.
void HttpConnection::readChunks() {
  for (;;) {
    switch (m_chunk) {
      case Chunk::Size: {
        if (!m_socket->canReadLine()) {
          if (m_socket->bytesAvailable() > kMaxChunkLine) refuse(badRequest(QStringLiteral("malformed chunk")));
          return;
        }
        bool ok = false;
        // Sizes are hexadecimal and anything after a semicolon is ignored: "1A;x" means 26 bytes.
        const qint64 size = m_socket->readLine().trimmed().split(';').first().toLongLong(&ok, 16);
        if (!ok || size < 0) {
          refuse(badRequest(QStringLiteral("malformed chunk")));
          return;
        }
        // Judged by the announced size, before the data is read: with a limit of 10 and 6 bytes
        // held, a chunk of 5 is refused.
        if (m_request.body.size() + size > m_limit.maxBytes) {
          refuse(m_limit.tooLarge);
          return;
        }
        m_remaining = size;
        m_chunk = size == 0 ? Chunk::Trailer : Chunk::Data;
        break;
      }
      case Chunk::Data: {
        const qint64 n = qMin(m_remaining, m_socket->bytesAvailable());
        if (n == 0) return;
        m_request.body += m_socket->read(n);
        m_remaining -= n;
        if (m_remaining == 0) m_chunk = Chunk::DataEnd;
        break;
      }
      case Chunk::DataEnd:
        // Waits for both bytes, as the line break may arrive in two pieces.
        if (m_socket->bytesAvailable() < 2) return;
        if (m_socket->read(2) != "\r\n") {
          refuse(badRequest(QStringLiteral("malformed chunk")));
          return;
        }
        m_chunk = Chunk::Size;
        break;
      case Chunk::Trailer:
        if (!m_socket->canReadLine()) return;
        // Trailer fields are read and dropped until the empty line that ends the body.
        if (m_socket->readLine().trimmed().isEmpty()) {
          dispatch();
          return;
        }
        break;
    }
  }
}

void HttpConnection::dispatch() {
  // Set before serve(), so that an answer given at once can move the state on to Head without
  // being overwritten.
  m_state = State::Working;
  m_timer.stop();
  m_server.serve(*m_route, std::move(m_request), this, [this](const HttpResponse& response) { answer(response); });
}

// With keep-alive, the next request may already be buffered without another readyRead to come, so
// reading resumes here.
void HttpConnection::answer(const HttpResponse& response) {
  write(response, !m_keepAlive);
  if (!m_keepAlive) return;
  m_state = State::Head;
  m_timer.start(kIdleMs);
  readInput();
}

void HttpConnection::refuse(const HttpResponse& response) {
  // Cleared first because write() reads it to announce "Connection: close". The socket itself
  // stays open until the client leaves, the linger time ends or too much has been discarded.
  m_keepAlive = false;
  write(response, false);
  m_state = State::Refused;
  m_discarded = m_socket->skip(m_socket->bytesAvailable());
  m_timer.start(kLingerMs);
}

void HttpConnection::write(const HttpResponse& response, bool close) {
  QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
  // As every hosted server does: clients read the server's time from it (a till with a wrong clock).
  out +=
      "Date: " +
      QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() +
      " GMT\r\n";
  // A 204 must not carry a length; for any other status the length tells the client where the
  // answer ends.
  if (response.status != 204) out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  if (!m_keepAlive) out += "Connection: close\r\n";
  out += "\r\n";
  out += response.body;
  m_socket->write(out);
  // Qt sends what is still waiting to be written before it closes.
  if (close) m_socket->disconnectFromHost();
}
