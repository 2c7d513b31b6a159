/*
 * Looks up query parameters and builds the responses that handlers return; the JSON builders all
 * end in rawJson, which sets the content type.
 */
#include "core/http_types.h"

#include <QJsonObject>

QString HttpRequest::queryValue(const QString& name) const {
  // With a repeated name the first value wins: "a=1&a=2" gives "1". A missing name gives a null
  // string.
  for (const auto& [key, value] : query) {
    if (key == name) return value;
  }
  return {};
}

HttpResponse HttpResponse::json(int status, const QJsonDocument& document) {
  return rawJson(status, document.toJson(QJsonDocument::Compact));
}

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

HttpResponse HttpResponse::message(int status, const QString& message) {
  return json(status, QJsonDocument(QJsonObject{{QStringLiteral("message"), message}}));
}
