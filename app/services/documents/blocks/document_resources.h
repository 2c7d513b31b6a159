#pragma once

#include <QString>

#include "services/documents/blocks/branding.h"
#include "services/documents/blocks/document_settings.h"
#include "services/documents/layout/document_font.h"

// What one document is laid out with, read once when it starts: the fonts, the store, the currency written after
// amounts and the settings of that moment.
struct DocumentResources {
  DocumentFont bold;
  DocumentFont regular;  // the A4 and A5 documents' base font
  DocumentFont roll;     // the roll receipts' base font
  Branding branding;
  QString currencySymbol;
  DocumentSettings settings;
};
