#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>

#include "app_export.h"
#include "services/documents/layout/block.h"

// How a column takes its width: a share of what the fixed and widest columns leave (Flex), a number of points
// (Fixed), or its widest cell's natural width (Widest). A table of widest columns only spreads them over the whole
// width in proportion to their widest cells.
struct TableColumn {
  enum class Sizing { Flex, Fixed, Widest };
  Sizing sizing = Sizing::Flex;
  qreal value = 1;

  static TableColumn flex(qreal factor) { return {Sizing::Flex, factor}; }
  static TableColumn fixed(qreal points) { return {Sizing::Fixed, points}; }
  static TableColumn widest() { return {Sizing::Widest, 0}; }
};

struct TableStyle {
  QColor headerFill;  // invalid: none
  QMarginsF headerPadding{5, 5, 5, 5};
  QMarginsF cellPadding{5, 5, 5, 5};
  qreal gridWidth = 1;  // the border around the table and the lines between rows and columns; 0: none
  QColor gridColor = Qt::black;
  qreal headerRuleWidth = 0;  // a line along the header row's bottom
  QColor headerRuleColor = Qt::black;
  qreal rowRuleWidth = 0;  // a line along each body row's bottom
  QColor rowRuleColor = Qt::black;
  bool repeatHeader = true;  // the header row again at the top of every page the table runs onto
};

using TableRow = QList<BlockPtr>;

// Rows of cells in columns placed from the left edge in the order given (a right-to-left document lists its columns
// leftmost first). Cells stand in the middle of their row's height. Across pages the table breaks between rows; a
// row taller than a whole page is clipped on a page of its own.
class APP_EXPORT TableBlock : public Block {
 public:
  TableBlock(QList<TableColumn> columns, TableRow header, QList<TableRow> rows, TableStyle style = {});

  QSizeF layout(qreal maxWidth) override;
  void paint(QPainter& painter, QPointF topLeft) const override;
  Split split(qreal width, qreal height, bool mustProgress) override;

 private:
  struct Data;
  TableBlock(std::shared_ptr<Data> data, qsizetype first, qsizetype last, bool showHeader, bool clipped = false);
  void measure(qreal width);

  std::shared_ptr<Data> m_data;
  qsizetype m_first = 0;
  qsizetype m_last = 0;
  bool m_showHeader = true;
  bool m_clipped = false;  // a row taller than the page: its cells stand at its top, where the page shows them
};
