#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "services/documents/layout/document_font.h"

// What the page header of an A4 or A5 document shows. Texts are normalised when the header is built.
struct DocumentHeader {
  QString title;
  std::optional<QString> subtitle;  // none: no subtitle line; an empty text prints "---"
  QString shopName;
  QString phone;
  QString address;
  std::optional<QString> taxNumber;
  std::optional<QString> crNumber;
  QImage logo;
  QString partyLabel;
  QString partyName;
  QString partyPhone;
  QString dateValue;  // empty: the second item of the party bar is left out
  QString dateLabel = QStringLiteral("تاريخ الفاتورة");
  // A further item after the date (an invoice's payment method); an empty value leaves it out.
  QString extraLabel;
  QString extraValue;
  std::optional<QString> creatorName;
  bool isCompact = false;  // the A5 form: no address line, a smaller title
  DocumentFont boldFont;
  DocumentFont regularFont;
};
