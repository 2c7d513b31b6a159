#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <optional>

#include "app_export.h"
#include "services/documents/layout/block.h"
#include "services/documents/layout/document_font.h"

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
  DocumentFont markFont;     // of the note on a cell that a page cuts short
};

using TableRow = QList<BlockPtr>;

// Rows of cells in columns placed from the left edge in the order given (a right-to-left document lists its columns
// leftmost first). Cells stand in the middle of their row's height. Across pages the table breaks between rows. A
// long row that does not fit the rest of a page (or any row that comes first there) continues on the next page: its
// long cells split between lines and the cells that fit stand again beside their continuation. A cell that cannot
// split is cut at the page's foot under a note that says so.
class APP_EXPORT TableBlock : public Block {
 public:
  TableBlock(QList<TableColumn> columns, TableRow header, QList<TableRow> rows, TableStyle style = {});

  QSizeF layout(qreal maxWidth) override;
  void paint(QPainter& painter, QPointF topLeft) const override;
  Split split(qreal width, qreal height, bool mustProgress) override;

  // The text of the note on a cut cell.
  static const QString kCutMark;

 private:
  struct Data;
  // A part of a row that a page break divides: its cells, its height and the cells cut short.
  struct RowPart {
    TableRow cells;
    qreal height = 0;
    QList<bool> cut;
  };
  TableBlock(std::shared_ptr<Data> data, qsizetype first, qsizetype last, bool showHeader,
             std::optional<RowPart> lead = {}, std::optional<RowPart> trail = {});
  void measure(qreal width);
  const TableRow& cellsOf(qsizetype row) const;
  qreal heightOf(qsizetype row) const;
  const RowPart* partOf(qsizetype row) const;
  // The row divided at `height`: what stands on this page and what goes on; none when it cannot divide there.
  std::optional<std::pair<RowPart, std::optional<RowPart>>> divide(qsizetype row, qreal height, bool force) const;

  std::shared_ptr<Data> m_data;
  qsizetype m_first = 0;
  qsizetype m_last = 0;
  bool m_showHeader = true;
  std::optional<RowPart> m_lead;   // stands for the first row: the continuation of a row begun on an earlier page
  std::optional<RowPart> m_trail;  // stands for the last row: the part of a row that fits this page
};
