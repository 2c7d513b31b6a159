#pragma once

#include <QImage>
#include <QString>

// The longest shop name the documents print whole: two lines of the compact (A5) header. Where the name is typed,
// a longer one is refused rather than cut on every invoice.
inline constexpr int kMaxShopNameLength = 30;

// The store's identity as printed at the head of documents, every text already normalised.
struct Branding {
  QString shopName;
  QString address;
  QString phone;
  QString taxNumber;  // empty unless the profile turns it on and holds one
  QString crNumber;   // likewise
  QImage logo;        // null: no logo
};
