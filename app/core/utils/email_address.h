#pragma once

#include <QString>

#include "app_export.h"

// E-mail addresses as the sign-in screens check and show them.
class APP_EXPORT EmailAddress {
 public:
  // The whole text is a local part, "@" and a domain. The local part is dot-separated runs without
  // < > ( ) [ ] \ . , ; : blanks, "@" or '"', or any text in double quotes; the domain is an IPv4 address in square
  // brackets, or labels of ASCII letters, digits and hyphens each followed by a dot, then two or more letters.
  static bool isValid(const QString& text);
  // The address with most of its local part hidden, as shown when a reset link was sent: "ahmed@shop.example" as
  // "ah***d@shop.example", "ab@shop.example" as "ab***@shop.example". Text without exactly one "@" is shown as it is.
  static QString mask(const QString& address);
};
