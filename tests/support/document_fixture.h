#pragma once

#include <QDir>
#include <QString>

#include "await_task.h"
#include "services/documents/blocks/document_settings.h"
#include "services/documents/pdf_service.h"

// Settings as the user left them, for the documents under test.
struct FixedDocumentSettings : DocumentSettingsSource {
  DocumentSettings values;
  DocumentSettings documentSettings() const override { return values; }
};

// The document fonts, loaded through the service as every document loads them.
struct DocumentFonts {
  DocumentFont bold;
  DocumentFont regular;
  DocumentFont medium;
  DocumentFont icons;

  static DocumentFonts load(PdfService& service) {
    return {awaitTask(service.getBoldFont()), awaitTask(service.getRegularFont()), awaitTask(service.getCairoMedium()),
            awaitTask(service.getIconFont())};
  }
};

// Where rendered pages are kept for a person to look at: screenshots/ in the test's build folder.
inline QString picturesFolder() {
  return QDir::current().filePath(QStringLiteral("screenshots"));
}
