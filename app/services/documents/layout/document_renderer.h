#pragma once

#include <QByteArray>

#include "app_export.h"
#include "services/documents/layout/document.h"

// Lays a document's sections out into pages and writes them as one PDF file. A block of the body that does not fit
// on the rest of a page goes to the next page, unless it splits (tables split between rows); a block taller than a
// whole page is clipped on a page of its own, so no content makes the flow loop. Runs on any thread; the blocks it is
// given belong to it until it returns.
class APP_EXPORT DocumentRenderer {
 public:
  static QByteArray render(const Document& document);
};
