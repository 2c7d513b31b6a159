#include "services/documents/layout/text_block.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <climits>
#include <cmath>

#include "services/documents/layout/points_device.h"

namespace {
// A finite stand-in for "no limit": QTextLayout works in fixed point and overflows on infinity.
constexpr qreal kUnbounded = 100000;

// After Arabic letters the bidirectional algorithm reads digits as Arabic numbers, and a hyphen between them then
// takes the paragraph's direction: "300-456-789" would print as 789-456-300. Numbers joined by separators are
// embedded left to right so that they read as typed (Qt 6.4 lays out embeddings, not isolates).
QString withNumbersEmbedded(const QString& text) {
  static const QRegularExpression joinedNumber(QStringLiteral("\\d+(?:[-/.,:]\\d+)+"));
  if (!text.contains(QLatin1Char('-'))) return text;
  QString result;
  qsizetype from = 0;
  for (auto it = joinedNumber.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    result += QStringView(text).mid(from, match.capturedStart() - from);
    result += QChar(0x202A) + match.captured() + QChar(0x202C);
    from = match.capturedEnd();
  }
  return result + text.mid(from);
}

bool hasRightToLeftLetters(const QString& text) {
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c.direction() == QChar::DirR || c.direction() == QChar::DirAL; });
}
}  // namespace

TextBlock::TextBlock(QList<TextSpan> spans, TextOptions options) : m_spans(std::move(spans)), m_options(options) {}

TextBlock::TextBlock(const QString& text, const TextStyle& style, TextOptions options)
    : TextBlock(QList<TextSpan>{{text, style}}, options) {}

TextBlock::TextBlock(QList<TextSpan> spans, TextOptions options, int firstLine, int endLine)
    : m_spans(std::move(spans)), m_options(options), m_firstLine(firstLine), m_endLine(endLine) {}

TextBlock::~TextBlock() = default;

void TextBlock::shape(qreal scale, qreal lineWidth, Wrap wrap) {
  QString text;
  QList<QTextLayout::FormatRange> formats;
  bool rightToLeftLetters = false;
  // A single run needs no format ranges: its font is the layout's and its colour the painter's pen.
  if (m_shown.isEmpty()) m_shown = m_spans;
  const bool formatted = m_shown.size() > 1;
  for (const TextSpan& span : m_shown) {
    const QString shown = withNumbersEmbedded(span.text);
    if (formatted) {
      QTextCharFormat format;
      format.setFont(span.style.font.font(span.style.size * scale), QTextCharFormat::FontPropertiesAll);
      format.setForeground(span.style.color);
      formats.append({int(text.size()), int(shown.size()), format});
    }
    text += shown;
    rightToLeftLetters = rightToLeftLetters || hasRightToLeftLetters(span.text);
  }
  const QFont base = m_shown.isEmpty() ? QFont() : m_shown.first().style.font.font(m_shown.first().style.size * scale);
  m_layout = std::make_unique<QTextLayout>(text, base, pointsDevice());
  QTextOption option;
  option.setTextDirection(rightToLeftLetters ? m_options.direction : Qt::LeftToRight);
  option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setWrapMode(wrap == Wrap::None    ? QTextOption::NoWrap
                     : wrap == Wrap::Words ? QTextOption::WordWrap
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setUseDesignMetrics(true);
  m_layout->setTextOption(option);
  if (formatted) m_layout->setFormats(formats);

  m_height = 0;
  m_widest = 0;
  m_layout->beginLayout();
  for (;;) {
    if (m_options.maxLines > 0 && m_layout->lineCount() == m_options.maxLines) break;
    QTextLine line = m_layout->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(lineWidth);
    const int index = line.lineNumber();
    if (index < m_firstLine || (m_endLine >= 0 && index >= m_endLine)) continue;  // shown by another part
    line.setPosition(QPointF(0, m_height));
    m_height += line.height();
    m_widest = std::max(m_widest, line.naturalTextWidth());
  }
  m_layout->endLayout();
  m_lines = std::max(std::min(m_layout->lineCount(), m_endLine < 0 ? INT_MAX : m_endLine) - m_firstLine, 0);
}

qreal TextBlock::smallestScale() const {
  qreal scale = 0;
  for (const TextSpan& span : m_spans) {
    if (span.style.size > 0) scale = std::max(scale, m_options.minSize / span.style.size);
  }
  return std::min<qreal>(scale, 1);
}

QList<TextSpan> TextBlock::cutShort(qsizetype kept) const {
  QList<TextSpan> spans;
  for (const TextSpan& span : m_spans) {
    if (kept <= 0) break;
    spans << TextSpan{span.text.left(kept), span.style};
    kept -= span.text.size();
  }
  if (spans.isEmpty()) spans << TextSpan{QString(), m_spans.value(0).style};
  spans.last().text = spans.last().text.trimmed() + QChar(0x2026);
  return spans;
}

QSizeF TextBlock::layout(qreal maxWidth) {
  m_shown = m_spans;
  const bool bounded = std::isfinite(maxWidth);
  const qreal lineWidth = bounded ? std::max<qreal>(maxWidth, 0) : kUnbounded;
  const bool whole = m_firstLine == 0 && m_endLine < 0;
  const bool fitsAsShaped = whole && m_layout && m_lines == 1 && m_shapedWidth >= lineWidth && m_widest <= lineWidth;
  if (!fitsAsShaped) {
    shape(1, lineWidth, m_options.shrinkToFit ? Wrap::None : Wrap::Anywhere);
    m_shapedWidth = lineWidth;
  }
  if (m_options.shrinkToFit && bounded && m_widest > lineWidth && m_widest > 0) {
    // Glyph advances do not scale exactly with the size: shrink again until the line fits, down to the smallest size.
    const qreal smallest = smallestScale();
    qreal scale = 1;
    for (int attempt = 0; attempt < 4 && m_widest > lineWidth && scale > smallest; ++attempt) {
      scale = std::max(scale * lineWidth / m_widest * (attempt == 0 ? 1 : 0.99), smallest);
      shape(scale, lineWidth, Wrap::None);
    }
    if (m_widest > lineWidth && m_options.elide) {
      // The longest start of the text that fits with its ellipsis.
      qsizetype fits = 0;
      qsizetype fails = 0;
      for (const TextSpan& span : m_spans) fails += span.text.size();
      while (fails - fits > 1) {
        const qsizetype kept = (fits + fails) / 2;
        m_shown = cutShort(kept);
        shape(scale, lineWidth, Wrap::None);
        (m_widest <= lineWidth ? fits : fails) = kept;
      }
      m_shown = cutShort(fits);
      shape(scale, lineWidth, Wrap::None);
    }
    if (m_widest > lineWidth) shape(scale, lineWidth, Wrap::Anywhere);
    m_shapedWidth = -1;
  }
  const qreal width = m_options.fillWidth && bounded ? maxWidth : std::min(m_widest, lineWidth);
  m_size = QSizeF(width, m_height);
  return m_size;
}

qreal TextBlock::minimumWidth() {
  // Shaped on a copy whose layout ends here: a table measures its cells while the document is built on the UI thread,
  // and a layout kept in the block would release that thread's font engines on the worker that renders it.
  if (m_options.shrinkToFit && m_options.minSize <= 0) return 0;
  TextBlock measured(m_spans, m_options);
  if (m_options.shrinkToFit)
    measured.shape(smallestScale(), kUnbounded, Wrap::None);
  else
    measured.shape(1, 0, Wrap::Words);  // every word on a line of its own
  return measured.m_widest;
}

Block::Split TextBlock::split(qreal width, qreal height, bool mustProgress) {
  layout(width);
  if (m_options.shrinkToFit || !m_layout) return {};
  int fitting = 0;
  for (qreal used = 0; fitting < m_lines; ++fitting) {
    used += m_layout->lineAt(m_firstLine + fitting).height();
    if (used > height) break;
  }
  if (fitting == 0) {
    if (!mustProgress || m_lines == 0) return {};
    fitting = 1;
  }
  const int cut = m_firstLine + fitting;
  Split result{std::shared_ptr<TextBlock>(new TextBlock(m_spans, m_options, m_firstLine, cut))};
  if (fitting < m_lines) result.tail = std::shared_ptr<TextBlock>(new TextBlock(m_spans, m_options, cut, m_endLine));
  return result;
}

void TextBlock::paint(QPainter& painter, QPointF topLeft) const {
  if (!m_layout) return;
  if (m_shown.size() == 1) painter.setPen(m_shown.first().style.color);
  const bool rightToLeft = m_options.direction == Qt::RightToLeft;
  for (int i = m_firstLine; i < m_firstLine + m_lines; ++i) {
    const QTextLine line = m_layout->lineAt(i);
    const qreal room = m_size.width() - line.naturalTextWidth();
    qreal offset = 0;
    switch (m_options.align) {
      case TextAlign::Start:
        offset = rightToLeft ? room : 0;
        break;
      case TextAlign::End:
        offset = rightToLeft ? 0 : room;
        break;
      case TextAlign::Center:
        offset = room / 2;
        break;
    }
    line.draw(&painter, topLeft + QPointF(offset, 0));
  }
}
