/*
 * Judges the form of an address by one pattern, built on the first call, and hides most of a local
 * part after splitting the text at "@".
 */
#include "core/utils/email_address.h"

#include <QRegularExpression>
#include <QStringList>

bool EmailAddress::isValid(const QString& text) {
  static const QRegularExpression kPattern(
      QStringLiteral(R"(^(?:[^<>()\[\]\\.,;:\s@"]+(?:\.[^<>()\[\]\\.,;:\s@"]+)*|".+")@)"
                     R"((?:\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\]|(?:[a-zA-Z0-9-]+\.)+[a-zA-Z]{2,})$)"));
  return kPattern.match(text).hasMatch();
}

QString EmailAddress::mask(const QString& address) {
  const QStringList parts = address.split(QLatin1Char('@'));
  if (parts.size() != 2) return address;
  const QString& local = parts[0];
  const QString& domain = parts[1];
  // With so short a local part left(2) and right(1) overlap: "ab" would give "ab***b".
  if (local.size() <= 2) return local + QStringLiteral("***@") + domain;
  return local.left(2) + QStringLiteral("***") + local.right(1) + QLatin1Char('@') + domain;
}
