/*
 * Lays out payment vouchers: a roll voucher and an A5 receipt for a vault transaction, and an A5
 * receipt for an expense. The sign of a transaction's amount gives its direction and picks the
 * wording, while the printed amount is the absolute value. VoucherText extracts the invoice
 * number, statement and notes from the stored text first, and later rows are compared with that
 * statement to avoid repeats. The roll voucher collects its details into a list of rows and then
 * draws them as one table. The A5 receipts start from a shared section with header and footer,
 * then append their own body.
 */
#include "services/documents/invoices/voucher_document_layout.h"

#include <QtMath>

#include "core/utils/formatters.h"
#include "services/documents/blocks/document_blocks.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/receipt_blocks.h"
#include "services/documents/invoices/voucher_text.h"
#include "services/documents/layout/box_block.h"
#include "services/documents/layout/column_block.h"
#include "services/documents/layout/gap_block.h"
#include "services/documents/layout/row_block.h"
#include "services/documents/layout/rule_block.h"
#include "services/documents/layout/text_block.h"

namespace {
// One line of the roll table. A highlighted row is larger, taller and in the label font; a bold
// row changes the font of its value and keeps the normal size.
struct DetailRow {
  QString label;
  QString value;
  bool highlight = false;
  bool bold = false;
};

// Passes the value through fixArabic before it is laid out, so callers give the raw text. Without
// options the block takes the TextOptions defaults.
BlockPtr text(const QString& value, const TextStyle& style, TextOptions options = {}) {
  return std::make_shared<TextBlock>(fixArabic(value), style, options);
}

// A label and value row of the roll voucher's table: the label at the right, a bar, the value at the left.
BlockPtr tableRow(BlockPtr label, BlockPtr value, qreal barWidth, qreal barHeight, qreal vertical) {
  // The vertical padding comes from the caller because highlighted and header rows stand taller
  // than ordinary ones; the sides stay fixed so the columns line up from row to row.
  const QMarginsF padding(4, vertical, 4, vertical);
  // Label and value carry weights of 32 and 68, and the bar none. Using the same weights for each
  // row is what makes the separate rows read as one table with a straight divider.
  return std::make_shared<BoxBlock>(
      std::make_shared<RowBlock>(QList<RowItem>{{label, 32}, {RuleBlock::vertical(barWidth, barHeight)}, {value, 68}},
                                 RowOptions{.cross = CrossAlign::Center}),
      BoxStyle{.padding = padding, .fillWidth = true});
}

// Draws the heading row, then the details in the order given, so the caller decides what comes
// first.
BlockPtr voucherTable(const DocumentFont& labelFont, const DocumentFont& valueFont, int paperSize,
                      const QList<DetailRow>& rows) {
  const bool wide = paperSize == 80;
  const TextOptions centred{.align = TextAlign::Center, .fillWidth = true};
  const TextStyle headerStyle{labelFont, wide ? 9.5 : 8};
  // The heading goes through tableRow like the details, which keeps its bar in line with theirs.
  // Its bar and rule are heavier, 0.8 against 0.5.
  QList<BlockPtr> column{tableRow(text(QStringLiteral("البند"), headerStyle, centred),
                                  text(QStringLiteral("التفاصيل"), headerStyle, centred), 0.8, 12, 3.5),
                         RuleBlock::horizontal(0.8)};
  for (const DetailRow& row : rows) {
    // On 80 paper a highlighted row uses 10.5 for the label and 11.5 for the value, against 9 and
    // 9 for an ordinary one; other sizes use 9 and 10 against 8 and 8.
    const qreal labelSize = row.highlight ? (wide ? 10.5 : 9) : (wide ? 9 : 8);
    const qreal valueSize = row.highlight ? (wide ? 11.5 : 10) : (wide ? 9 : 8);
    const DocumentFont& font = row.highlight || row.bold ? labelFont : valueFont;
    // The value keeps its own side padding inside the cell and is not centred, unlike the label,
    // so long text reads from its starting edge.
    const BlockPtr value = std::make_shared<BoxBlock>(text(row.value, {font, valueSize}, {.fillWidth = true}),
                                                      BoxStyle{.padding = QMarginsF(4, 0, 4, 0), .fillWidth = true});
    // Each rule is added above its row, so the last row is closed by the frame and not by a second
    // line.
    column << RuleBlock::horizontal(0.5)
           << tableRow(text(row.label, {labelFont, labelSize}, centred), value, 0.5, row.highlight ? 15 : 11,
                       row.highlight ? 3.5 : 2.5);
  }
  // The padding equals the border width; change the two together.
  const BlockPtr table = std::make_shared<BoxBlock>(
      std::make_shared<ColumnBlock>(column),
      BoxStyle{.borderWidth = 0.8, .padding = QMarginsF(0.8, 0.8, 0.8, 0.8), .fillWidth = true});
  // A second box holds the space above and below, since padding on the framed box would fall
  // inside the border.
  return std::make_shared<BoxBlock>(table, BoxStyle{.padding = QMarginsF(0, 4, 0, 4), .fillWidth = true});
}

// The statement the vouchers print when the title says nothing after its colon.
QString shownStatement(const QString& statement, const VoucherInput& input) {
  // The fallbacks run in order: the extracted statement, then the full title when no party is
  // known, then a general phrase chosen by direction. With a party and an empty statement, 250
  // reads as a collection and -250 as a settlement.
  if (!statement.isEmpty()) return statement;
  if (!input.partyName) return input.row.title;
  return input.row.amount > 0 ? QStringLiteral("تحصيل رصيد") : QStringLiteral("سداد حساب");
}

// Treats a missing value and one of spaces alike, so neither produces a row with a label and
// nothing beside it.
bool isBlank(const std::optional<QString>& value) {
  return !value || value->trimmed().isEmpty();
}
}  // namespace

Document VoucherDocumentLayout::thermalVoucher(const VoucherInput& input) const {
  const VaultTransactionModel& row = input.row;
  const ReceiptBlocks receipt(m_resources.settings);
  const DocumentFont& bold = m_resources.bold;
  const DocumentFont& regular = m_resources.regular;
  // A blank name becomes no party at all. The code below reads this value and not the input's, so
  // the party row and the statement agree on whether there is one.
  const std::optional<QString> party = isBlank(input.partyName) ? std::nullopt : input.partyName;
  // A positive amount is money coming in; it selects the labels for the party, amount and balance
  // rows.
  const bool received = row.amount > 0;

  // The invoice number has to be found before the statement, which takes it as an argument. The
  // statement in turn must exist before the category and notes are checked against it.
  const std::optional<QString> invoice = VoucherText::invoiceNumber(row.title, input.invoiceNumber);
  const QString statement = VoucherText::paymentStatement(VoucherText::statement(row.title, party), row.type, invoice);

  QList<DetailRow> rows{{QStringLiteral("التاريخ"), SmartFormatter::formatDateTime(row.date)}};
  if (!isBlank(row.createdByName)) rows.append({QStringLiteral("بواسطة"), *row.createdByName});
  if (party) rows.append({received ? QStringLiteral("من") : QStringLiteral("إلى"), *party});
  // Both sides go through fixArabic before the comparison, so a category that would print the same
  // as the statement is left out rather than shown twice.
  if (input.category && !input.category->isEmpty() && fixArabic(*input.category) != fixArabic(statement))
    rows.append({QStringLiteral("التصنيف"), *input.category});
  // A new input is built from the row and the normalised party, so a name of spaces leads to the
  // title fallback and not to the general phrase.
  rows.append({QStringLiteral("البيان"), shownStatement(statement, {row, party})});
  // The statement is passed along with the notes, and the row is added only if something comes
  // back.
  if (const std::optional<QString> notes = VoucherText::cleanNotes(row.notes, statement))
    rows.append({QStringLiteral("ملاحظات"), *notes});
  const QString symbol = m_resources.currencySymbol;
  // The label already tells the direction, so the sign is dropped: -250 prints as 250 under the
  // paid label. The last value sets the highlight, making this the most prominent row.
  rows.append({received ? QStringLiteral("المبلغ المستلم") : QStringLiteral("المبلغ المدفوع"),
               SmartFormatter::format(qAbs(row.amount)) + QLatin1Char(' ') + symbol, true});
  // A balance that is present prints even when it is 0, and it keeps its sign. The flags make it
  // bold without the highlight, so it stays less prominent than the amount.
  if (const std::optional<double> balance = input.remainingBalance)
    rows.append({received ? QStringLiteral("المديونية المتبقية") : QStringLiteral("الرصيد المتبقي"),
                 SmartFormatter::format(*balance) + QLatin1Char(' ') + symbol, false, true});

  QList<BlockPtr> body{text(m_resources.branding.shopName, {bold, 16})};
  const QString phone = m_resources.branding.phone;
  // The placeholder "---" counts as no phone, like an empty one.
  if (!phone.isEmpty() && phone != QLatin1String("---")) body << text(phone, {regular, 10});
  body << GapBlock::vertical(8) << RuleBlock::horizontal(1, Qt::black, false, 16) << GapBlock::vertical(4)
       << text(VoucherText::thermalKind(row.type, row.amount), {bold, 14})
       << text(QStringLiteral("رقم السند: ") + row.displayVoucherNumber(), {bold, 10});
  // The gap is added with the number, so a voucher that has no invoice closes up.
  if (invoice) body << GapBlock::vertical(2) << text(QStringLiteral("رقم الفاتورة: ") + *invoice, {bold, 10});
  body << GapBlock::vertical(6) << voucherTable(bold, regular, m_resources.settings.thermalPaperSize, rows)
       << GapBlock::vertical(8) << GapBlock::vertical(4) << text(QStringLiteral("شكراً لتعاملكم معنا"), {regular, 10})
       << GapBlock::vertical(4) << receipt.buildThermalFooter(bold, 10, false) << GapBlock::vertical(10);

  DocumentSection section{receipt.thermalPageFormat(5)};
  // The whole voucher is one centred column, so blocks narrower than the roll, such as the title
  // lines, sit in the middle.
  section.body = {std::make_shared<ColumnBlock>(body, ColumnOptions{.cross = CrossAlign::Center})};
  return Document{QStringLiteral("Voucher_") + row.id.value_or(QString()), {section}};
}

// Returns a section whose header and footer are set and whose body is left for the caller to
// append to. Both A5 receipts start here, so a change to the store details or fonts reaches both.
DocumentSection VoucherDocumentLayout::a5Section(const QString& title, const QString& subtitle,
                                                 const QString& partyLabel, const QString& partyName,
                                                 const DateTime& date,
                                                 const std::optional<QString>& creatorName) const {
  const Branding& store = m_resources.branding;
  // Store details and fonts are set by hand because vouchers do not pass through InvoiceBlocks,
  // which fills them for the invoices.
  DocumentHeader header{
      .title = title,
      .subtitle = subtitle,
      .shopName = store.shopName,
      .phone = store.phone,
      .address = store.address,
      .taxNumber = store.taxNumber,
      .logo = store.logo,
      .partyLabel = partyLabel,
      .partyName = partyName,
      .dateValue = SmartFormatter::formatDateTime(date),
      .dateLabel = QStringLiteral("تاريخ السند"),
      .creatorName = creatorName,
      .isCompact = true,
      .boldFont = m_resources.bold,
      .regularFont = m_resources.regular,
  };
  const DocumentBlocks blocks(m_resources.settings);
  DocumentSection section{PageFormat::a5()};
  section.header = blocks.headerBuilder(header);
  section.footer = blocks.footerBuilder(m_resources.regular);
  return section;
}

BlockPtr VoucherDocumentLayout::detailRow(const QString& label, const QString& value, bool isName) const {
  const double size = m_resources.settings.a4FontSize;
  // A name may shrink down to kSmallestNameSize and is then cut short with an ellipsis, which
  // keeps it on its row. Other values, such as notes, use the default options.
  const TextOptions valueOptions =
      isName ? TextOptions{.shrinkToFit = true, .minSize = DocumentBlocks::kSmallestNameSize, .elide = true}
             : TextOptions{};
  // Only the value is marked as yielding, so a long one gives up width and the grey label keeps
  // its own.
  const BlockPtr row = std::make_shared<RowBlock>(
      QList<RowItem>{{text(label, {m_resources.bold, size, QColor(0x75, 0x75, 0x75)})},
                     {GapBlock::horizontal(16)},
                     {.block = text(value, {m_resources.regular, size}, valueOptions), .yields = true}},
      RowOptions{.main = MainAlign::Center});
  return std::make_shared<BoxBlock>(row, BoxStyle{.padding = QMarginsF(0, 3, 0, 3), .fillWidth = true});
}

BlockPtr VoucherDocumentLayout::amountBox(double amount, const QString& label) const {
  const double size = m_resources.settings.a4FontSize;
  const DocumentFont& bold = m_resources.bold;
  // Sizes follow the A4 font setting: at 12 the label is 11 and the amount 22. The number and
  // currency symbol are passed through fixArabic separately and then joined with a space. The
  // column is fitted to its content so that the row around it can centre it, and the short rule
  // gets its width from a box of 80.
  const BlockPtr column = std::make_shared<ColumnBlock>(
      QList<BlockPtr>{
          text(label, {bold, size - 1, QColor(0x9E, 0x9E, 0x9E)}), GapBlock::vertical(2),
          std::make_shared<TextBlock>(
              fixArabic(SmartFormatter::format(amount)) + QLatin1Char(' ') + fixArabic(m_resources.currencySymbol),
              TextStyle{bold, size + 10}),
          GapBlock::vertical(4),
          std::make_shared<BoxBlock>(RuleBlock::horizontal(1, QColor(0xE0, 0xE0, 0xE0)), BoxStyle{.width = 80})},
      ColumnOptions{.cross = CrossAlign::Center, .fitContent = true});
  // The outer box spans the page width, which gives the row room to centre the amount in.
  return std::make_shared<BoxBlock>(
      std::make_shared<RowBlock>(QList<RowItem>{{column}}, RowOptions{.main = MainAlign::Center}),
      BoxStyle{.padding = QMarginsF(0, 20, 0, 20), .fillWidth = true});
}

Document VoucherDocumentLayout::expenseReceipt(const ExpenseModel& expense) const {
  // The full id names the document, while the subtitle shows its first eight characters in
  // capitals: "3f2a9c1b-77" reads "3F2A9C1B".
  const QString id = expense.id.value_or(QString());
  DocumentSection section =
      a5Section(QStringLiteral("سند صرف مصروف"), QStringLiteral("رقم: ") + id.left(8).toUpper(),
                QStringLiteral("نوع العملية"), QStringLiteral("مصروف"), expense.date, expense.createdByName);
  section.body << GapBlock::vertical(20);
  // An expense named after its category prints one row instead of the same words twice. Trimming
  // keeps stray spaces from making the two look different.
  if (expense.title.trimmed() == expense.category.trimmed()) {
    section.body << detailRow(QStringLiteral("اسم المصروف:"), expense.title);
  } else {
    section.body << detailRow(QStringLiteral("الفئة:"), expense.category) << GapBlock::vertical(8)
                 << detailRow(QStringLiteral("اسم المصروف:"), expense.title);
  }
  // The free height is shared one part above the amount and two below, so the amount stands a third of the way down.
  section.body << GapBlock::flexible(1) << amountBox(expense.amount, QStringLiteral("المبلغ المدفوع"))
               << GapBlock::flexible(1) << GapBlock::flexible(1);
  return Document{QStringLiteral("Expense_Receipt_") + id, {section}};
}

Document VoucherDocumentLayout::transactionReceipt(const VoucherInput& input) const {
  const VaultTransactionModel& row = input.row;
  const std::optional<QString> party = isBlank(input.partyName) ? std::nullopt : input.partyName;
  const bool received = row.amount > 0;
  QString subtitle = QStringLiteral("رقم السند: ") + row.displayVoucherNumber();
  // The subtitle is extended only when a number can be read from the title; otherwise it ends
  // after the voucher number.
  if (const std::optional<QString> invoice = VoucherText::invoiceNumber(row.title))
    subtitle += QStringLiteral(" | رقم الفاتورة: ") + *invoice;
  // With no party to name, the header's party field is reused to show the kind of operation, and
  // the value below follows suit.
  const QString partyLabel = !party     ? QStringLiteral("نوع العملية")
                             : received ? QStringLiteral("مستلم من")
                                        : QStringLiteral("صرف إلى");
  const QString partyName = party ? *party : (row.amount >= 0 ? QStringLiteral("قبض") : QStringLiteral("مصروف"));
  DocumentSection section = a5Section(VoucherText::a5Kind(row.type, row.amount), subtitle, partyLabel, partyName,
                                      row.date, row.createdByName);

  // Without a party the title is taken whole. The result also goes to cleanNotes, so notes are
  // checked against the text this receipt is based on.
  const QString statement = party ? VoucherText::statement(row.title, party) : row.title;
  section.body << GapBlock::vertical(10);
  // The party row is the one laid out as a name, so a long name shrinks before it is cut.
  if (party)
    section.body << detailRow(received ? QStringLiteral("الاسم:") : QStringLiteral("المورد:"), *party, true)
                 << GapBlock::vertical(5);
  section.body << detailRow(row.amount >= 0 ? QStringLiteral("البيان:") : QStringLiteral("اسم المصروف:"),
                            shownStatement(statement, {row, party}));
  if (const std::optional<QString> notes = VoucherText::cleanNotes(row.notes, statement))
    section.body << GapBlock::vertical(5) << detailRow(QStringLiteral("ملاحظات:"), *notes);
  section.body << GapBlock::flexible(1)
               << amountBox(qAbs(row.amount),
                            received ? QStringLiteral("المبلغ المستلم") : QStringLiteral("المبلغ المدفوع"));
  // The sign sets the colour, with 0 counted as positive: 0 and 120 print green, -120 prints red.
  // The minus sign is kept in the text, so the colour is not the sole cue.
  if (const std::optional<double> balance = input.remainingBalance) {
    const QColor colour = *balance >= 0 ? QColor(0x4C, 0xAF, 0x50) : QColor(0xF4, 0x43, 0x36);
    // The label and amount are pushed to opposite ends of the row, inside the grey panel built
    // below.
    const BlockPtr line = std::make_shared<RowBlock>(
        QList<RowItem>{
            {text(received ? QStringLiteral("المديونية المتبقية:") : QStringLiteral("الرصيد المتبقي للمورد:"),
                  {m_resources.bold, 11})},
            {std::make_shared<TextBlock>(
                SmartFormatter::format(*balance) + QLatin1Char(' ') + m_resources.currencySymbol,
                TextStyle{m_resources.bold, 12, colour})}},
        RowOptions{.main = MainAlign::SpaceBetween});
    section.body << GapBlock::vertical(20)
                 << std::make_shared<BoxBlock>(line, BoxStyle{.fill = QColor(0xF5, 0xF5, 0xF5),
                                                              .borderWidth = 0.5,
                                                              .borderColor = QColor(0xE0, 0xE0, 0xE0),
                                                              .radius = 8,
                                                              .padding = QMarginsF(16, 8, 16, 8),
                                                              .fillWidth = true});
  }
  // With the flexible gap before the amount this splits the free height in two equal parts, so the
  // amount and any balance panel float midway between the details and the footer.
  section.body << GapBlock::flexible(1);
  return Document{QStringLiteral("Transaction_Receipt_") + row.id.value_or(QString()), {section}};
}
