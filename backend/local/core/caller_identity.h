#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

#include "core/http_types.h"

struct ProjectKeys;

// Who a request speaks for: the gateway's apikey check, then the bearer token (or the key itself) decides the
// database role and the claims that row-level security reads.
struct CallerIdentity {
  QString role;
  QJsonObject claims;
  QByteArray token;

  // Throws HttpError with the gateway's or PostgREST's 401 answer.
  static CallerIdentity fromRequest(const HttpRequest& request, const ProjectKeys& keys, qint64 nowSeconds);
  // The gateway's check alone: the project key of the header (or the address); throws HttpError 401 without one.
  static QByteArray projectKey(const HttpRequest& request, const ProjectKeys& keys);
  // The server's own reads that no caller's rights may narrow (bucket settings, public objects, feed checks).
  static CallerIdentity serviceRole();

  // The session a user's token was issued for; nothing for the project keys, which belong to no session.
  std::optional<QUuid> sessionId() const;
};

// PostgREST's answer to a token whose session has ended (signed out, or its password changed).
HttpError sessionEndedError();

QByteArray bearerToken(const HttpRequest& request);
