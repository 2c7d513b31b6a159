#pragma once

#include <QJsonObject>
#include <QString>

#include "app_export.h"

// The user record of the backend's authentication, as the application reads it.
struct APP_EXPORT BackendUser {
  QString id;
  QString email;
  QString phone;
  QJsonObject userMetadata;
  QJsonObject appMetadata;  // holds "role" "admin" for a platform administrator
  QJsonObject raw;          // the whole record as the server sent it

  static BackendUser fromJson(const QJsonObject& json);
};

// A signed-in session: the access token sent with every request, the one-use token that renews it, and when the
// access token expires (Unix seconds).
struct APP_EXPORT BackendSession {
  QString accessToken;
  QString refreshToken;
  qint64 expiresAt = 0;
  qint64 expiresIn = 0;
  BackendUser user;

  // A session as the server sends it, received at `nowSeconds`.
  static BackendSession fromJson(const QJsonObject& json, qint64 nowSeconds);
  // A session as toJson() kept it.
  static BackendSession fromStored(const QJsonObject& json);
  QJsonObject toJson() const;

  // When to renew the access token: shortly before it expires (a minute, or half its lifetime when shorter).
  qint64 renewAt() const;
};
