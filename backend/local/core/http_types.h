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
};

// A failure that ends a request with this response.
struct HttpError {
  HttpResponse response;
};
