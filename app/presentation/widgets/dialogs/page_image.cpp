/*
 * Draws one page of a receipt preview over the whole item, and takes a new implicit size and
 * repaints whenever the preview or the index is set.
 */
#include "presentation/widgets/dialogs/page_image.h"

#include <QPainter>

PageImage::PageImage(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void PageImage::setPreview(ReceiptPreview* preview) {
  m_preview = preview;
  refresh();
}

void PageImage::setPageIndex(int index) {
  m_pageIndex = index;
  refresh();
}

QImage PageImage::page() const {
  // A destroyed preview reads as null here. That or an index out of range gives a null image, so
  // the implicit size becomes 0 by 0 and nothing is drawn.
  if (!m_preview || m_pageIndex < 0 || m_pageIndex >= m_preview->pageCount()) return {};
  return m_preview->pages().at(m_pageIndex);
}

void PageImage::refresh() {
  const QImage image = page();
  setImplicitSize(image.width(), image.height());
  emit pageChanged();
  update();
}

void PageImage::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(QRectF(0, 0, width(), height()), page());
}
