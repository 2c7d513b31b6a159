#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QString>

struct HttpRequest {
  QString method;                         // upper case
  QString path;                           // decoded, without the query
  QList<QPair<QString, QString>> query;   // decoded, in order; '+' reads as a blank
  QHash<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
  QString peer;  // the client's address

  QByteArray header(const char* name) const { return headers.value(QByteArray(name)); }
  QString queryValue(const QString& name) const;
};

struct HttpResponse {
  int status = 200;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;

  static HttpResponse json(int status, const QJsonDocument& document);
  static HttpResponse rawJson(int status, QByteArray body);
  static HttpResponse empty(int status);
  // The gateway's own answers (no key, a body over the limit): {"message": ...}.
  static HttpResponse message(int status, const QString& message);
};

// A failure that ends a request with this response.
struct HttpError {
  HttpResponse response;
};

// How large a request's body may be, decided from its head before any of the body is read, and the answer to one
// that is larger.
struct HttpBodyLimit {
  qint64 maxBytes = 0;
  HttpResponse tooLarge = HttpResponse::message(413, QStringLiteral("Request size limit exceeded"));
};
