#pragma once

#include <QList>
#include <QString>

#include "app_export.h"
#include "services/documents/layout/block.h"
#include "services/documents/layout/document_font.h"

class QTextLayout;

// Where lines narrower than the block stand: Start is the reading start (the right edge in right-to-left text).
enum class TextAlign { Start, Center, End };

struct TextSpan {
  QString text;
  TextStyle style;
};

struct TextOptions {
  TextAlign align = TextAlign::Start;
  int maxLines = 0;          // 0: as many as the text needs; more lines are left out
  bool fillWidth = false;    // take the whole offered width instead of the widest line's
  bool shrinkToFit = false;  // one line, its sizes scaled down when it is wider than the offered width
  qreal minSize = 0;         // with shrinkToFit: no run shrinks below this size; still too wide there, the text wraps
  bool elide = false;        // with shrinkToFit: still too wide at the smallest size, the line is cut with an ellipsis
  Qt::LayoutDirection direction = Qt::RightToLeft;
};

// A paragraph of one or more styled runs, shaped and wrapped by QTextLayout (Arabic joining, bidirectional runs).
// Lines are placed by absolute position: Qt mirrors alignment in right-to-left text, the block does not. A text
// without right-to-left letters (a date, an amount, a Latin name) is shaped left to right, so that it reads as typed.
class APP_EXPORT TextBlock : public Block {
 public:
  TextBlock(QList<TextSpan> spans, TextOptions options = {});
  TextBlock(const QString& text, const TextStyle& style, TextOptions options = {});
  ~TextBlock() override;

  QSizeF layout(qreal maxWidth) override;
  void paint(QPainter& painter, QPointF topLeft) const override;
  // A text that shrinks to fit: its one line at the smallest size; any other text: its widest word, the narrowest
  // width it wraps in without breaking a word.
  qreal minimumWidth() override;
  // Between lines: the lines that fit above, the rest below.
  Split split(qreal width, qreal height, bool mustProgress) override;

 private:
  TextBlock(QList<TextSpan> spans, TextOptions options, int firstLine, int endLine);

  QList<TextSpan> m_spans;
  TextOptions m_options;
  QList<TextSpan> m_shown;  // the runs as shaped: the spans, or their start cut short with an ellipsis
  // The run of the paragraph's lines this block shows (a paragraph split between pages shows a part of them);
  // endLine -1: to the last.
  int m_firstLine = 0;
  int m_endLine = -1;
  enum class Wrap { None, Words, Anywhere };
  void shape(qreal scale, qreal lineWidth, Wrap wrap);
  qreal smallestScale() const;
  // The first `kept` characters of the runs followed by an ellipsis.
  QList<TextSpan> cutShort(qsizetype kept) const;

  std::unique_ptr<QTextLayout> m_layout;
  int m_lines = 0;
  qreal m_widest = 0;
  // The line width of the last full-size shaping: a text that fitted on one line there fits any width down to its
  // own, and is not shaped again (a table measures its widest cells, then lays them out in their columns).
  qreal m_shapedWidth = -1;
  qreal m_height = 0;
};
