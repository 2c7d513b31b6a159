#pragma once

#include <QJsonObject>
#include <QString>

class PgConnection;
struct ProjectKeys;
struct ServerConfig;

// Users and sessions of the auth service: the user object, access tokens and rotating refresh tokens. Refresh
// tokens are kept only as SHA-256 digests.
class AuthSessions {
 public:
  AuthSessions(PgConnection& db, const ProjectKeys& keys, const ServerConfig& config);

  // The user object of the auth API, or an empty object when there is no such user.
  QJsonObject user(const QString& userId);
  // A new session (when sessionId is empty) or the next token of an existing one.
  QJsonObject issue(const QString& userId, const QString& sessionId, const QString& method,
                    const QString& parentDigest = {});

  enum class RefreshOutcome { Issued, NotFound, AlreadyUsed };
  RefreshOutcome refresh(const QString& refreshToken, QJsonObject& session);

  // Reuse of a rotated token: every token of the session stops working.
  void revokeSession(const QString& sessionId);
  // Sign-out and password change: the sessions and their refresh tokens are gone.
  void endSession(const QString& sessionId);
  void endAllSessions(const QString& userId, const QString& exceptSessionId = {});

  static QString digest(const QString& token);
  static QString randomToken(int bytes = 24);

 private:
  PgConnection& m_db;
  const ProjectKeys& m_keys;
  const ServerConfig& m_config;
};
