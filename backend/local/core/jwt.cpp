/*
 * Signs claims into HS256 tokens and checks such tokens again. Both directions compute the
 * signature over the encoded header and payload joined by a dot, so verifying never re-serialises
 * JSON. Verification goes from shape to signature to claims to times and stops at the first
 * failure, leaving the outcome Malformed until the time checks.
 */
#include "core/jwt.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <optional>

namespace jwt {
namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray signature(const QByteArray& signingInput, const QByteArray& secret) {
  return QMessageAuthenticationCode::hash(signingInput, secret, QCryptographicHash::Sha256).toBase64(kBase64Url);
}

// Compares without stopping at the first difference, so timing does not reveal how much of a forgery matched.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  // Collects the differing bits of every byte pair, so it stays zero only when all bytes are
  // equal.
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
  // The algorithm is fixed here, not chosen by the token, and the payload is parsed only after the
  // signature matches.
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
  // Set before the time checks, so an expired or not yet valid token still hands its claims to the
  // caller.
  result.claims = payload.object();
  // A time claim that is absent or not a number gives nullopt, and its check is skipped.
  const auto time = [&](const char* claim) {
    const QJsonValue v = result.claims.value(QLatin1String(claim));
    return v.isDouble() ? std::optional<qint64>(qint64(v.toDouble())) : std::nullopt;
  };
  // With exp 1000 and a leeway of 30, the token passes up to second 1030 and is expired from 1031.
  // An nbf or iat of 1000 passes from 970 on.
  if (const auto exp = time("exp"); exp && nowSeconds > *exp + leewaySeconds) {
    result.outcome = Verification::Outcome::Expired;
    result.error = QStringLiteral("JWT expired");
  } else if (const auto nbf = time("nbf"); nbf && nowSeconds + leewaySeconds < *nbf) {
    result.outcome = Verification::Outcome::NotYetValid;
    result.error = QStringLiteral("JWT not yet valid");
  } else if (const auto iat = time("iat"); iat && nowSeconds + leewaySeconds < *iat) {
    result.outcome = Verification::Outcome::NotYetValid;
    result.error = QStringLiteral("JWT issued at future");
  } else {
    result.outcome = Verification::Outcome::Valid;
  }
  return result;
}

}  // namespace jwt
