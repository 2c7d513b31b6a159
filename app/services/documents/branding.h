#pragma once

#include <QImage>
#include <QString>

// The store's identity as printed at the head of documents, every text already normalised.
struct Branding {
  QString shopName;
  QString address;
  QString phone;
  QString taxNumber;  // empty unless the profile turns it on and holds one
  QString crNumber;   // likewise
  QImage logo;        // null: no logo
};
