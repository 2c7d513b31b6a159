#pragma once

#include <QString>

#include "app_export.h"

// What documents and receipt printing read of the user's settings, with the defaults that hold until the user
// changes them. Read when a document or block is built, never kept.
struct APP_EXPORT DocumentSettings {
  double a4FontSize = 10.5;
  bool pdfBoldFont = false;
  int thermalPaperSize = 80;  // millimetres: 80, or 58 for the narrow roll
  QString thermalReceiptFooter = QStringLiteral("زيلمورا - Zelmora");
  QString selectedThermalPrinter;  // empty: print through the system print dialog
};

// The settings service answers with the stored values; without one the defaults above apply.
class APP_EXPORT DocumentSettingsSource {
 public:
  virtual ~DocumentSettingsSource() = default;
  virtual DocumentSettings documentSettings() const = 0;
};
