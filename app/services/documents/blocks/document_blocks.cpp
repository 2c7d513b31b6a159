#include "services/documents/blocks/document_blocks.h"

#include "core/clock.h"
#include "core/utils/formatters.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/layout/box_block.h"
#include "services/documents/layout/column_block.h"
#include "services/documents/layout/gap_block.h"
#include "services/documents/layout/image_block.h"
#include "services/documents/layout/row_block.h"
#include "services/documents/layout/rule_block.h"
#include "services/documents/layout/text_block.h"

namespace {
// A private-use code point, which means something only in the icon font. fixArabic() would drop
// it, so logoBox() places it without normalising.
constexpr char16_t kBankIcon = 0xE84F;
const QColor kStoreLineGrey(0x61, 0x61, 0x61);
const QColor kLabelGrey(0x75, 0x75, 0x75);

// Places the value as given; callers pass it through fixArabic() first where it needs normalising.
BlockPtr text(const QString& value, const DocumentFont& font, qreal size, QColor color = Qt::black,
              TextOptions options = {}) {
  return std::make_shared<TextBlock>(value, TextStyle{font, size, color}, options);
}

BlockPtr partyItem(QList<TextSpan> spans) {
  return std::make_shared<TextBlock>(std::move(spans));
}

// Both forms are 60 by 60, so the header keeps its shape with or without a logo. The 4 of padding
// on each side leaves 52, the size given to the image.
BlockPtr logoBox(const QImage& logo) {
  if (!logo.isNull()) {
    BoxStyle style{.borderWidth = 1,
                   .borderColor = QColor(0xE0, 0xE0, 0xE0),
                   .radius = 12,
                   .padding = QMarginsF(4, 4, 4, 4),
                   .width = 60,
                   .height = 60,
                   .centerChild = true};
    return std::make_shared<BoxBlock>(std::make_shared<ImageBlock>(logo, QSizeF(52, 52), 8), style);
  }
  // The icon font is loaded with the document fonts; its family is fixed by the font file.
  const DocumentFont icons{QStringLiteral("Material Icons"), QStringLiteral("Regular")};
  BoxStyle style{.fill = QColor(0xEE, 0xEE, 0xEE), .radius = 12, .width = 60, .height = 60, .centerChild = true};
  return std::make_shared<BoxBlock>(text(QString(QChar(kBankIcon)), icons, 30, QColor(0xBD, 0xBD, 0xBD)), style);
}
}  // namespace

BlockPtr DocumentBlocks::buildHeader(const DocumentHeader& h) const {
  const double base = m_settings.a4FontSize;

  QList<BlockPtr> storeLines{text(fixArabic(h.shopName), h.boldFont, base + 6, Qt::black, {.maxLines = 2})};
  // A store without a phone or an address prints no line for it rather than an empty value.
  auto storeLine = [&](const QString& label, const QString& value) {
    // Tested before the label is joined on, since label and "---" together would no longer equal
    // "---". The one comparison covers empty texts, blank ones and those with no printable
    // character.
    const QString printed = fixArabic(value);
    if (printed == QLatin1String("---")) return;
    storeLines << text(fixArabic(label + printed), h.regularFont, base - 1, kStoreLineGrey);
  };
  storeLine(QStringLiteral("هاتف: "), h.phone);
  if (!h.isCompact) storeLine(QStringLiteral("العنوان: "), h.address);
  // The optional is checked before it is read; a number made only of spaces is still dropped
  // inside storeLine().
  if (h.taxNumber && !h.taxNumber->isEmpty()) storeLine(QStringLiteral("الرقم الضريبي: "), *h.taxNumber);
  if (h.crNumber && !h.crNumber->isEmpty()) storeLine(QStringLiteral("السجل التجاري: "), *h.crNumber);
  const BlockPtr storeSide = std::make_shared<RowBlock>(
      QList<RowItem>{{logoBox(h.logo)}, {GapBlock::horizontal(15)}, {std::make_shared<ColumnBlock>(storeLines), 1}},
      RowOptions{.cross = CrossAlign::Center});

  BoxStyle titleBoxStyle{
      .borderWidth = 1, .borderColor = QColor(0xBD, 0xBD, 0xBD), .radius = 4, .padding = QMarginsF(10, 5, 10, 5)};
  QList<BlockPtr> titleSide{std::make_shared<BoxBlock>(
      text(fixArabic(h.title), h.boldFont, h.isCompact ? base + 3 : base + 6), titleBoxStyle)};
  if (h.subtitle) {
    titleSide << GapBlock::vertical(5) << text(fixArabic(*h.subtitle), h.boldFont, base + 1, QColor(0x42, 0x42, 0x42));
  }
  // The store side has this row's only flex, so it gets the width that the title column, sized to
  // its content, leaves over.
  const BlockPtr topRow = std::make_shared<RowBlock>(
      QList<RowItem>{
          {storeSide, 1},
          {GapBlock::horizontal(10)},
          {std::make_shared<ColumnBlock>(titleSide, ColumnOptions{.cross = CrossAlign::End, .fitContent = true})}},
      RowOptions{.cross = CrossAlign::Start});

  const TextStyle label{h.regularFont, base - 1, kLabelGrey};
  const TextStyle value{h.boldFont, base, Qt::black};
  // The ": " is added after fixArabic(), which would trim its last space and run the label into
  // the value. The name has no test of its own: an empty one prints "---", so the bar always has
  // at least this item.
  QList<TextSpan> first{{fixArabic(h.partyLabel) + QStringLiteral(": "), label}, {fixArabic(h.partyName), value}};
  // Normalised alone first, so that a missing phone can be told from a real one. The " - " then
  // stays outside fixArabic(), which would trim its leading space.
  const QString partyPhone = fixArabic(h.partyPhone);
  if (partyPhone != QLatin1String("---"))
    first << TextSpan{QStringLiteral(" - ") + fixArabic(QStringLiteral("هاتف: ") + partyPhone),
                      {h.regularFont, base - 1, QColor(0x45, 0x5A, 0x64)}};
  // A long party name wraps between its words on a page; on a compact page (an A5 voucher, one page by design) it
  // keeps one line, smaller, cut short at the smallest size.
  const TextOptions partyOptions =
      h.isCompact ? TextOptions{.shrinkToFit = true, .minSize = kSmallestNameSize, .elide = true} : TextOptions{};
  // The party has to stay the first item: the loop below picks the one that yields by index 0.
  QList<BlockPtr> items{std::make_shared<TextBlock>(first, partyOptions)};
  const QString dateValue = fixArabic(h.dateValue);
  if (dateValue != QLatin1String("---"))
    items << partyItem({{fixArabic(h.dateLabel) + QStringLiteral(": "), label}, {dateValue, value}});
  if (!h.extraValue.isEmpty())
    items << partyItem({{fixArabic(h.extraLabel) + QStringLiteral(": "), label}, {fixArabic(h.extraValue), value}});
  if (h.creatorName && !h.creatorName->isEmpty()) {
    // fixArabic() trims the space at the end of this label, so one is put back after it.
    items << partyItem(
        {{fixArabic(QStringLiteral("بواسطة: ")) + QLatin1Char(' '), label}, {fixArabic(*h.creatorName), value}});
  }
  // Up to three items share one line; four (an invoice's party, date, payment and creator) would not fit across
  // the page with a long name or payment method, so they take two lines of two.
  const qsizetype perLine = items.size() > 3 ? 2 : 3;
  QList<BlockPtr> lines;
  // Four items give starts 0 and 2, two lines of two; three or fewer give the single start 0. The
  // index runs over all items, not over one line, so only the party yields, while the bars stand
  // only between neighbours on the same line.
  for (qsizetype start = 0; start < items.size(); start += perLine) {
    QList<RowItem> pieces;
    for (qsizetype i = start; i < std::min(start + perLine, items.size()); ++i) {
      if (i > start) pieces << RowItem{RuleBlock::vertical(1, 10, QColor(0xBD, 0xBD, 0xBD))};
      // The party's name is the one that runs long: it wraps in its own place beside the others.
      pieces << RowItem{.block = items[i], .yields = i == 0};
    }
    lines << std::make_shared<RowBlock>(pieces, RowOptions{.main = MainAlign::SpaceBetween});
  }
  BoxStyle barStyle{.fill = QColor(0xFA, 0xFA, 0xFA),
                    .borderWidth = 0.5,
                    .borderColor = QColor(0xE0, 0xE0, 0xE0),
                    .radius = 6,
                    .padding = QMarginsF(10, 5, 10, 5),
                    .fillWidth = true};
  const BlockPtr partyBar =
      std::make_shared<BoxBlock>(std::make_shared<ColumnBlock>(lines, ColumnOptions{.spacing = 4}), barStyle);

  return std::make_shared<ColumnBlock>(QList<BlockPtr>{topRow, GapBlock::vertical(8), partyBar, GapBlock::vertical(8)});
}

// Static, with the size passed in, so that the closure of footerBuilder() can call it without
// holding a DocumentBlocks.
BlockPtr DocumentBlocks::buildFooter(const PageContext& page, const DocumentFont& font, double a4FontSize) {
  const QColor grey(0x9E, 0x9E, 0x9E);
  // The numbers are filled in before normalising, and fixArabic() turns the "|" into "-", so the
  // printed line shows a dash there.
  const QString number = fixArabic(QStringLiteral("Zelmora | صفحة %1 من %2").arg(page.pageNumber).arg(page.pageCount));
  // Read from the rendering thread; the clock is only changed by tests, between documents.
  const QString printed =
      fixArabic(QStringLiteral("تاريخ الطباعة: ") + Clock::now().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
  const BlockPtr row = std::make_shared<RowBlock>(
      QList<RowItem>{{text(number, font, a4FontSize - 2, grey)}, {text(printed, font, a4FontSize - 2, grey)}},
      RowOptions{.main = MainAlign::SpaceBetween});
  return std::make_shared<ColumnBlock>(
      QList<BlockPtr>{RuleBlock::horizontal(0.5, QColor(0xBD, 0xBD, 0xBD), false, 16), GapBlock::vertical(5), row});
}

PageBlockBuilder DocumentBlocks::headerBuilder(const DocumentHeader& header) const {
  // The header is built here, when the builder is made, not when a page asks for it. Later changes
  // to the DocumentHeader have no effect, and all pages get the same block, so nothing particular
  // to one page may go into it.
  return [built = buildHeader(header)](const PageContext&) { return built; };
}

PageBlockBuilder DocumentBlocks::footerBuilder(const DocumentFont& font) const {
  // Copied out so that the closure captures no "this" and may outlive this object.
  const double size = m_settings.a4FontSize;
  return [font, size](const PageContext& page) { return buildFooter(page, font, size); };
}

BlockPtr DocumentBlocks::buildSummaryItem(const QString& label, double amount, const QString& currency,
                                          const DocumentFont& boldFont, const DocumentFont& regularFont,
                                          bool isTotal) const {
  const double base = m_settings.a4FontSize;
  // With an empty currency the joining space is left at the end, and fixArabic() trims it.
  const QString figure = fixArabic(SmartFormatter::format(amount) + QLatin1Char(' ') + currency);
  // At the default size of 10.5 the label is 9, an ordinary figure 10 and a total 11, the total
  // also in blue.
  return std::make_shared<ColumnBlock>(
      QList<BlockPtr>{
          text(fixArabic(label), regularFont, base - 1.5, kStoreLineGrey), GapBlock::vertical(4),
          isTotal ? text(figure, boldFont, base + 0.5, QColor(0x15, 0x65, 0xC0)) : text(figure, boldFont, base - 0.5)},
      ColumnOptions{.cross = CrossAlign::Center, .fitContent = true});
}

// The size is fixed at 12 and does not follow the font-size setting, which a static method cannot
// read.
BlockPtr DocumentBlocks::buildSectionTitle(const QString& title, const DocumentFont& font) {
  BoxStyle style{.fill = QColor(0xEE, 0xEE, 0xEE), .radius = 4, .padding = QMarginsF(8, 4, 8, 4), .fillWidth = true};
  return std::make_shared<BoxBlock>(text(fixArabic(title), font, 12), style);
}

// Only the label is normalised here; the value is printed as handed in, so the caller prepares it.
// A total changes the value's font and colour but only the colour of the label, which stays in the
// ordinary font.
BlockPtr DocumentBlocks::buildSummaryTableRow(const QString& label, const QString& value, const DocumentFont& font,
                                              const DocumentFont& totalFont, bool isTotal) const {
  const double base = m_settings.a4FontSize;
  const BlockPtr valueText =
      isTotal ? text(value, totalFont, base - 0.5) : text(value, font, base - 0.5, QColor(0x21, 0x21, 0x21));
  const BlockPtr labelText = text(fixArabic(label), font, base - 1, isTotal ? QColor(Qt::black) : kStoreLineGrey);
  // The vertical padding grows with the text: 10.5 * 0.2 gives 2.1 above and below.
  BoxStyle style{.padding = QMarginsF(8, base * 0.2, 8, base * 0.2), .fillWidth = true};
  return std::make_shared<BoxBlock>(
      std::make_shared<RowBlock>(QList<RowItem>{{valueText}, {labelText}}, RowOptions{.main = MainAlign::SpaceBetween}),
      style);
}

QString DocumentBlocks::getPaymentTypeText(const QString& paymentType, const std::optional<QString>& paymentMethod) {
  const QString method = paymentMethod.value_or(QString());
  // The method follows in brackets unless it is empty or exactly this spelling of the cash word,
  // which would repeat the type. The word returned below for cash has its tanween before the last
  // letter instead of after it; the two are different strings here, though they print alike once
  // fixArabic() removes the mark.
  const QString suffix = !method.isEmpty() && method != QStringLiteral("نقداً")
                             ? QStringLiteral(" (") + method + QLatin1Char(')')
                             : QString();
  // Lower-cased for the comparisons only: "CASH" with the method "Card" prints the cash word and "
  // (Card)". Credit leaves the method out, and an unknown type prints in its own spelling with the
  // suffix, or as "---" when both are empty.
  const QString type = paymentType.toLower();
  if (type == QLatin1String("cash")) return fixArabic(QStringLiteral("نقدًا") + suffix);
  if (type == QLatin1String("credit")) return fixArabic(QStringLiteral("آجل"));
  if (type == QLatin1String("partial")) return fixArabic(QStringLiteral("دفع جزئي") + suffix);
  return fixArabic(paymentType + suffix);
}
