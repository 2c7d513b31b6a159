#pragma once

#include "auth/auth_sessions.h"
#include "auth/mail_outbox.h"
#include "auth/sign_in_limiter.h"
#include "core/http_types.h"

class PgConnection;
struct ProjectKeys;
struct ServerConfig;

// /auth/v1: sign-up, password and refresh-token grants, recovery and mail links, the current user, sign-out.
// `handle` runs on the auth pool's threads, so password hashing never holds up the event loop or the data requests.
class AuthEndpoint {
 public:
  AuthEndpoint(const ProjectKeys& keys, const ServerConfig& config);
  // The project key is checked before the body is read; bodies are small forms.
  HttpBodyLimit admit(const HttpRequest& head) const;
  HttpResponse handle(const HttpRequest& request, PgConnection& db);

  static constexpr qint64 kMaxBodyBytes = 16 * 1024;
  // A user's own data travels in every access token, so it stays small.
  static constexpr qint64 kMaxUserDataBytes = 8 * 1024;

 private:
  HttpResponse route(const HttpRequest& request, PgConnection& db);
  HttpResponse signUp(const HttpRequest& request, PgConnection& db);
  HttpResponse token(const HttpRequest& request, PgConnection& db);
  HttpResponse signIn(const HttpRequest& request, const QJsonObject& body, PgConnection& db);
  HttpResponse recover(const HttpRequest& request, PgConnection& db);
  HttpResponse verify(const HttpRequest& request, PgConnection& db);
  HttpResponse verifyLink(const HttpRequest& request, PgConnection& db);
  HttpResponse getUser(const HttpRequest& request, PgConnection& db);
  HttpResponse updateUser(const HttpRequest& request, PgConnection& db);
  HttpResponse logout(const HttpRequest& request, PgConnection& db);

  AuthSessions sessions(PgConnection& db) const { return AuthSessions(db, m_keys, m_config); }
  QJsonObject signedInClaims(const HttpRequest& request, PgConnection& db);
  QString allowedRedirect(const QString& requested) const;
  // Records the code challenge of a code-exchange (PKCE) request; returns the prefix its mailed token carries.
  QString startCodeFlow(const HttpRequest& request, const QJsonObject& body, const QString& userId,
                        const QString& method, PgConnection& db);
  HttpResponse exchangeCode(const HttpRequest& request, const QJsonObject& body, PgConnection& db);
  QString mailLink(const QString& token, const QString& type, const QString& redirect) const;

  const ProjectKeys& m_keys;
  const ServerConfig& m_config;
  MailOutbox m_outbox;
  SignInLimiter m_signInLimiter;
};
