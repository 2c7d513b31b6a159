#include "core/jwt.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace jwt {
namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray signature(const QByteArray& signingInput, const QByteArray& secret) {
  return QMessageAuthenticationCode::hash(signingInput, secret, QCryptographicHash::Sha256).toBase64(kBase64Url);
}

// Compares without stopping at the first difference, so timing does not reveal how much of a forgery matched.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

QByteArray sign(const QJsonObject& claims, const QByteArray& secret) {
  const QByteArray header = QByteArrayLiteral(R"({"alg":"HS256","typ":"JWT"})").toBase64(kBase64Url);
  const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kBase64Url);
  const QByteArray input = header + '.' + payload;
  return input + '.' + signature(input, secret);
}

Verification verify(const QByteArray& token, const QByteArray& secret, qint64 nowSeconds, int leewaySeconds) {
  Verification result;
  const QList<QByteArray> parts = token.split('.');
  if (parts.size() != 3) {
    result.error = QStringLiteral("Expected 3 parts in JWT; got %1").arg(parts.size());
    return result;
  }
  const QJsonObject header =
      QJsonDocument::fromJson(QByteArray::fromBase64(parts[0], QByteArray::Base64UrlEncoding)).object();
  if (header.value(QStringLiteral("alg")).toString() != QStringLiteral("HS256") ||
      !sameBytes(signature(parts[0] + '.' + parts[1], secret), parts[2])) {
    result.error = QStringLiteral("JWT cryptographic operation failed");
    return result;
  }
  const QJsonDocument payload =
      QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding));
  if (!payload.isObject()) {
    result.error = QStringLiteral("JWT claims are not a JSON object");
    return result;
  }
  result.claims = payload.object();
  const QJsonValue exp = result.claims.value(QStringLiteral("exp"));
  if (exp.isDouble() && nowSeconds > qint64(exp.toDouble()) + leewaySeconds) {
    result.expired = true;
    result.error = QStringLiteral("JWT expired");
    return result;
  }
  result.valid = true;
  return result;
}

}  // namespace jwt
