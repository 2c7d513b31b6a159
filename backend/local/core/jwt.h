#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// HS256 JSON web tokens: the access tokens of the auth service and the project keys.
namespace jwt {

QByteArray sign(const QJsonObject& claims, const QByteArray& secret);

struct Verification {
  // Malformed: not a token of this secret. Expired or NotYetValid: a sound token refused by its time claims.
  enum class Outcome { Valid, Malformed, Expired, NotYetValid };
  Outcome outcome = Outcome::Malformed;
  QString error;  // the message a hosted project gives for this failure
  QJsonObject claims;

  bool valid() const { return outcome == Outcome::Valid; }
};

// exp, nbf and iat are checked with the leeway hosted services allow for clock drift.
Verification verify(const QByteArray& token, const QByteArray& secret, qint64 nowSeconds, int leewaySeconds = 30);

}  // namespace jwt
