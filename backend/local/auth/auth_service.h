#pragma once

#include "auth/auth_sessions.h"
#include "auth/mail_outbox.h"
#include "core/http_types.h"

class PgConnection;
struct ProjectKeys;
struct ServerConfig;

// /auth/v1: sign-up, password and refresh-token grants, recovery and mail links, the current user, sign-out.
class AuthService {
 public:
  AuthService(PgConnection& db, const ProjectKeys& keys, const ServerConfig& config);
  HttpResponse handle(const HttpRequest& request);

 private:
  HttpResponse signUp(const HttpRequest& request);
  HttpResponse token(const HttpRequest& request);
  HttpResponse recover(const HttpRequest& request);
  HttpResponse verify(const HttpRequest& request);
  HttpResponse verifyLink(const HttpRequest& request);
  HttpResponse getUser(const HttpRequest& request);
  HttpResponse updateUser(const HttpRequest& request);
  HttpResponse logout(const HttpRequest& request);

  QJsonObject signedInClaims(const HttpRequest& request);
  QString allowedRedirect(const QString& requested) const;
  // Records the code challenge of a code-exchange (PKCE) request; returns the prefix its mailed token carries.
  QString startCodeFlow(const HttpRequest& request, const QJsonObject& body, const QString& userId,
                        const QString& method);
  HttpResponse exchangeCode(const HttpRequest& request, const QJsonObject& body);
  QString mailLink(const QString& token, const QString& type, const QString& redirect) const;

  PgConnection& m_db;
  const ProjectKeys& m_keys;
  const ServerConfig& m_config;
  AuthSessions m_sessions;
  MailOutbox m_outbox;
};
