#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include "app_export.h"

// A country choice of the phone-number fields.
struct APP_EXPORT Country {
  QString name;      // Arabic name
  QString dialCode;  // "+" and digits
  QString flag;      // the flag emoji

  friend bool operator==(const Country& a, const Country& b) { return a.name == b.name && a.dialCode == b.dialCode; }
};

inline size_t qHash(const Country& country, size_t seed = 0) {
  return qHashMulti(seed, country.name, country.dialCode);
}

// The Arab countries in the order the phone fields offer them; the first, Egypt, is the default choice.
APP_EXPORT const QList<Country>& arabCountries();
