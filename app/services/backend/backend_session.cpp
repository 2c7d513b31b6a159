/*
 * Turns the server's session JSON into a BackendSession, writes it out and reads it back, and
 * works out when its token is due for renewal; fromStored relies on the keys toJson writes.
 */
#include "services/backend/backend_session.h"

#include <algorithm>

namespace {
constexpr qint64 kRenewMarginSeconds = 60;
}

BackendUser BackendUser::fromJson(const QJsonObject& json) {
  return BackendUser{
      json.value(QStringLiteral("id")).toString(),           json.value(QStringLiteral("email")).toString(),
      json.value(QStringLiteral("phone")).toString(),        json.value(QStringLiteral("user_metadata")).toObject(),
      json.value(QStringLiteral("app_metadata")).toObject(), json};
}

BackendSession BackendSession::fromJson(const QJsonObject& json, qint64 nowSeconds) {
  BackendSession session;
  session.accessToken = json.value(QStringLiteral("access_token")).toString();
  session.refreshToken = json.value(QStringLiteral("refresh_token")).toString();
  session.expiresIn = json.value(QStringLiteral("expires_in")).toInteger();
  // Counted on this device's clock from the lifetime, so a device whose clock differs from the server's still
  // renews in time; the server's own expiry time serves only when it sends no lifetime.
  session.expiresAt =
      session.expiresIn > 0 ? nowSeconds + session.expiresIn : json.value(QStringLiteral("expires_at")).toInteger();
  session.user = BackendUser::fromJson(json.value(QStringLiteral("user")).toObject());
  return session;
}

BackendSession BackendSession::fromStored(const QJsonObject& json) {
  // With 0 as the time, fromJson sets expiresAt to the bare lifetime, say 3600, so the stored
  // absolute time has to replace it afterwards.
  BackendSession session = fromJson(json, 0);
  session.expiresAt = json.value(QStringLiteral("expires_at")).toInteger();
  return session;
}

// The user goes out as the raw record, so BackendUser::fromJson can fill the same fields again.
QJsonObject BackendSession::toJson() const {
  return QJsonObject{
      {QStringLiteral("access_token"), accessToken},   {QStringLiteral("token_type"), QStringLiteral("bearer")},
      {QStringLiteral("refresh_token"), refreshToken}, {QStringLiteral("expires_at"), expiresAt},
      {QStringLiteral("expires_in"), expiresIn},       {QStringLiteral("user"), user.raw}};
}

qint64 BackendSession::renewAt() const {
  // With expiresAt 10000, a lifetime of 3600 gives 9940 and one of 40 gives 9980; a lifetime of 0
  // gives expiresAt itself.
  return expiresAt - std::min(kRenewMarginSeconds, expiresIn / 2);
}
