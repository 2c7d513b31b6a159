/*
 * Turns each section into pages, then paints them in order into a single PDF held in memory. Rolls
 * get one page measured from their content, while other formats are paginated repeatedly so that
 * headers and footers can show the page count. Positions are fixed during pagination and painting
 * only adds the margins and the body top. Blocks keep their last layout, so a section is painted
 * right after its final pass.
 */
#include "services/documents/layout/document_renderer.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <deque>

#include "core/logging.h"

namespace {
// The page count settles after the second pass unless a header or footer changes height with the count.
constexpr int kMaxPasses = 3;

// A body block with its position, where y counts from the top of the page's body, not of the page.
struct Placed {
  BlockPtr block;
  qreal y = 0;
  qreal height = 0;
  bool clipped = false;
};

struct Page {
  QSizeF size;
  BlockPtr header;
  BlockPtr footer;
  qreal bodyTop = 0;
  qreal bodyHeight = 0;
  QList<Placed> body;
};

// Laid out at once because the header and footer heights decide how much room the body gets.
BlockPtr built(const PageBlockBuilder& builder, const PageContext& context, qreal width) {
  if (!builder) return nullptr;
  BlockPtr block = builder(context);
  if (block) block->layout(width);
  return block;
}

// The leftover height of a page shared by its flexible gaps, each moving the blocks below it down.
void spreadFlexibleGaps(Page& page, qreal used) {
  int flexTotal = 0;
  for (const Placed& placed : page.body) flexTotal += placed.block->flex();
  const qreal leftover = page.bodyHeight - used;
  if (flexTotal == 0 || leftover <= 0) return;
  qreal shift = 0;
  for (Placed& placed : page.body) {
    // Shifted before its own height is added, so a gap moves only by the gaps above it. With 60
    // left and flexes 1 and 2, the gaps get 20 and 40, and blocks after the second move down 60.
    placed.y += shift;
    if (const int flex = placed.block->flex()) {
      placed.height = leftover * flex / flexTotal;
      shift += placed.height;
    }
  }
}

QList<Page> paginate(const DocumentSection& section, int pageCount) {
  const PageFormat& format = section.format;
  const qreal width = format.contentWidth();
  // A copy, because the section's body is paginated again on each pass.
  std::deque<BlockPtr> queue(section.body.begin(), section.body.end());
  QList<Page> pages;
  // The first test gives an empty body one page, so its header and footer still print.
  while (pages.isEmpty() || !queue.empty()) {
    const PageContext context{int(pages.size()) + 1, pageCount};
    Page page;
    page.header = built(section.header, context, width);
    page.footer = built(section.footer, context, width);
    const qreal headerHeight = page.header ? page.header->size().height() : 0;
    const qreal footerHeight = page.footer ? page.footer->size().height() : 0;
    page.bodyTop = format.margins.top() + headerHeight;
    // At least 1 point remains for the body, even when the header and footer take up the whole
    // page.
    page.bodyHeight = std::max<qreal>(
        format.size.height() - format.margins.top() - format.margins.bottom() - headerHeight - footerHeight, 1);
    page.size = format.size;
    qreal used = 0;
    bool placedContent = false;
    while (!queue.empty()) {
      BlockPtr block = queue.front();
      // A gap takes no height yet and does not count as content, so a block preceded only by gaps
      // is still treated as being at the top of the page.
      if (block->flex() > 0) {
        page.body.append({block, used, 0, false});
        queue.pop_front();
        continue;
      }
      const qreal height = block->layout(width).height();
      if (used + height <= page.bodyHeight) {
        page.body.append({block, used, height, false});
        used += height;
        placedContent = true;
        queue.pop_front();
        continue;
      }
      const Block::Split split = block->split(width, page.bodyHeight - used, !placedContent);
      if (split.head) {
        queue.pop_front();
        // The rest goes back to the front, which keeps the body in order on the next page.
        if (split.tail) queue.push_front(split.tail);
        const qreal headHeight = split.head->layout(width).height();
        const bool clipped = used + headHeight > page.bodyHeight;
        page.body.append({split.head, used, std::min(headHeight, page.bodyHeight - used), clipped});
        used += std::min(headHeight, page.bodyHeight - used);
      } else if (!placedContent) {
        // The block is removed although it does not fit; left in the queue, it would come back on
        // each new page and the loop would not end.
        queue.pop_front();
        page.body.append({block, used, page.bodyHeight - used, true});
        used = page.bodyHeight;
      }
      // A block that neither split nor was clipped is still at the front of the queue and opens
      // the next page.
      break;
    }
    spreadFlexibleGaps(page, used);
    pages.append(page);
  }
  return pages;
}

// A roll is one page exactly as tall as its header, body and footer.
Page rollPage(const DocumentSection& section) {
  const PageFormat& format = section.format;
  const qreal width = format.contentWidth();
  const PageContext context{1, 1};
  Page page;
  page.header = built(section.header, context, width);
  page.footer = built(section.footer, context, width);
  page.bodyTop = format.margins.top() + (page.header ? page.header->size().height() : 0);
  qreal used = 0;
  for (const BlockPtr& block : section.body) {
    const qreal height = block->layout(width).height();
    page.body.append({block, used, height, false});
    used += height;
  }
  page.bodyHeight = used;
  const qreal height = page.bodyTop + used + (page.footer ? page.footer->size().height() : 0) + format.margins.bottom();
  // The height is rounded up to whole points, for example 310.2 to 311. The footer is placed from
  // the bottom, so the extra fraction falls between body and footer.
  page.size = QSizeF(format.size.width(), std::ceil(height));
  return page;
}

QList<Page> layOut(const DocumentSection& section) {
  if (section.format.isRoll) return {rollPage(section)};
  // The count is unknown on the first pass, so builders must cope with a page count of 0.
  QList<Page> pages = paginate(section, 0);
  for (int pass = 1; pass < kMaxPasses; ++pass) {
    const qsizetype count = pages.size();
    pages = paginate(section, int(count));
    // If the first pass gives 3 pages and the second, told 3, also gives 3, the printed count is
    // right and no further pass is needed.
    if (pages.size() == count) break;
  }
  return pages;
}

void paintPage(QPainter& painter, const Page& page, const PageFormat& format) {
  const qreal left = format.margins.left();
  if (page.header) page.header->paint(painter, QPointF(left, format.margins.top()));
  for (const Placed& placed : page.body) {
    if (placed.clipped) {
      qCWarning(lcDocuments()).noquote() << "[DocumentRenderer]"
                                         << "Content taller than a page is clipped on a page of its own";
      painter.save();
      // Cuts the block off at the body height it was given, so it does not run over the footer.
      painter.setClipRect(QRectF(left, page.bodyTop + placed.y, format.contentWidth(), placed.height));
      placed.block->paint(painter, QPointF(left, page.bodyTop + placed.y));
      painter.restore();
    } else {
      placed.block->paint(painter, QPointF(left, page.bodyTop + placed.y));
    }
  }
  if (page.footer) {
    const qreal top = page.size.height() - format.margins.bottom() - page.footer->size().height();
    page.footer->paint(painter, QPointF(left, top));
  }
}
}  // namespace

QByteArray DocumentRenderer::render(const Document& document) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  // At 72 dots per inch one painter unit is one point, the unit the blocks are measured in.
  writer.setResolution(72);
  writer.setTitle(document.title);
  writer.setCreator(QStringLiteral("Zelmora Pro"));
  // The page format's margins are already part of the painted positions, so the writer must add
  // none.
  writer.setPageMargins(QMarginsF());

  QPainter painter;
  for (const DocumentSection& section : document.sections) {
    for (const Page& page : layOut(section)) {
      // Set before the page is started, since a new size applies from the next page on. The exact
      // match keeps a roll's measured size from being swapped for a similar standard one.
      writer.setPageSize(QPageSize(page.size, QPageSize::Point, QString(), QPageSize::ExactMatch));
      if (!painter.isActive()) {
        // Beginning to paint opens the first page itself; calling newPage for it too would leave a
        // blank page in front.
        painter.begin(&writer);
      } else {
        writer.newPage();
      }
      paintPage(painter, page, section.format);
    }
  }
  // Ending the painter completes the PDF, so it must come before the bytes are returned.
  painter.end();
  return bytes;
}
