#pragma once

#include <QtQml/qqmlregistration.h>

#include <QPointer>
#include <QQuickPaintedItem>

#include "services/printing/receipt_preview.h"

// One page of an open receipt preview, drawn scaled to the item's size. Its implicit size is the picture's own.
class PageImage : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ReceiptPreview* preview MEMBER m_preview WRITE setPreview NOTIFY pageChanged)
  Q_PROPERTY(int pageIndex MEMBER m_pageIndex WRITE setPageIndex NOTIFY pageChanged)

 public:
  explicit PageImage(QQuickItem* parent = nullptr);

  void setPreview(ReceiptPreview* preview);
  void setPageIndex(int index);
  void paint(QPainter* painter) override;

 signals:
  void pageChanged();

 private:
  QImage page() const;
  void refresh();

  QPointer<ReceiptPreview> m_preview;
  int m_pageIndex = 0;
};
