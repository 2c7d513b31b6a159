#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "services/documents/layout/block.h"
#include "services/documents/layout/page_format.h"

// What a page's header or footer knows of the page it is built for.
struct PageContext {
  int pageNumber = 1;  // counted from 1
  int pageCount = 1;
};

using PageBlockBuilder = std::function<BlockPtr(const PageContext&)>;

// Pages of one format. The body flows over as many pages as it needs (one for a roll); the header and footer are
// built again for every page with that page's number and the section's page count. Builders run on the thread that
// renders, so they capture values, never services.
struct DocumentSection {
  PageFormat format;
  PageBlockBuilder header;
  PageBlockBuilder footer;
  QList<BlockPtr> body;
};

struct Document {
  QString title;
  QList<DocumentSection> sections;
};
