/*
 * Renders the shared blocks through DocumentRenderer into PDF bytes and reads those back with
 * PdfProbe, so the checks run on extracted words, word boxes, embedded fonts and images. Two
 * builders, one for header-and-footer pages and one for rolls, turn test data into bytes. The
 * fonts are loaded in initTestCase before a test or its data function runs. Settings are shared
 * mutable state that the service reads while blocks are built, so a test that changes them puts
 * them back before its checks: a failing check returns at once and would leave the change to the
 * tests after it.
 */
#include <QtTest>

#include "document_fixture.h"
#include "pdf_probe.h"
#include "services/documents/blocks/branding.h"
#include "services/documents/blocks/document_blocks.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/receipt_blocks.h"
#include "services/documents/layout/column_block.h"
#include "services/documents/layout/document_renderer.h"
#include "services/documents/layout/gap_block.h"
#include "services/documents/layout/row_block.h"
#include "services/documents/layout/table_block.h"
#include "services/documents/layout/text_block.h"
#include "services/rules/unit_formatter.h"

// QTest::addColumn and QFETCH carry a DocumentHeader through the meta-type system, which needs
// this declaration at global scope before their first use.
Q_DECLARE_METATYPE(DocumentHeader)

// The blocks the documents share, read back from real pages: the A4/A5 header, footer and summary blocks, and the
// roll receipt's rows, divider, items table and footer line. The full pages are saved as pictures.
class DocumentBlocksTest : public QObject {
  Q_OBJECT

 private:
  // Declared before m_service, which takes its address: members are built in order of declaration
  // and destroyed in reverse, so the settings outlive the service. Writing to m_settings.values is
  // how a test changes paper, font size or footer.
  FixedDocumentSettings m_settings;
  PdfService m_service{nullptr, &m_settings, nullptr};
  // Empty until initTestCase fills it; a block built with these fonts before that would have none.
  DocumentFonts m_fonts;

  // The fullest header of the tests: crNumber, logo and isCompact are left at their defaults, and
  // variants start from a copy and blank or add single fields.
  DocumentHeader header() const {
    DocumentHeader h;
    h.title = "فاتورة مبيعات";
    h.subtitle = "فاتورة رقم: 1042";
    h.shopName = "سوبر ماركت النور";
    h.phone = "01001234567";
    h.address = "شارع النيل، الجيزة";
    h.taxNumber = "300-456-789";
    h.partyLabel = "العميل";
    h.partyName = "أحمد علي";
    h.partyPhone = "01112223334";
    h.dateLabel = "طريقة الدفع";
    h.dateValue = DocumentBlocks::getPaymentTypeText("cash");
    h.creatorName = "منى";
    h.boldFont = m_fonts.bold;
    h.regularFont = m_fonts.regular;
    return h;
  }

  BlockPtr text(const QString& value, const DocumentFont& font, qreal size, TextOptions options = {}) const {
    return std::make_shared<TextBlock>(value, TextStyle{font, size}, options);
  }

  // Puts the body between the shared header and footer and renders one section. Despite its name
  // it takes other formats too; the compact headers go through it as A5.
  QByteArray a4(const DocumentHeader& h, QList<BlockPtr> body, PageFormat format = PageFormat::a4()) const {
    DocumentSection section{format};
    // The header block is built once and captured by value, so each page gets the same block and
    // nothing refers to h after this line.
    section.header = [block = m_service.blocks().buildHeader(h)](const PageContext&) { return block; };
    section.footer = m_service.blocks().footerBuilder(m_fonts.regular);
    section.body = std::move(body);
    return DocumentRenderer::render({"test", {section}});
  }

  // Takes the paper width from the settings, not from a parameter, so a caller sets
  // thermalPaperSize first and must restore it after the call.
  QByteArray receipt(const QList<ThermalItemRow>& items) const {
    const int paper = m_settings.values.thermalPaperSize;
    // Picks the type sizes of the totals: on 80 the grand total is 12 pt with a 14 pt figure, on
    // another width 9 and 10 pt, since a narrow roll has less room for both on a row.
    const bool wide = paper == 80;
    const TextStyle roll{m_fonts.medium, 9};
    const TextStyle bold{m_fonts.bold, 10};
    QList<BlockPtr> body{text("سوبر ماركت النور", m_fonts.bold, 14, {.align = TextAlign::Center}),
                         GapBlock::vertical(2),
                         text("ت: 01001234567", m_fonts.medium, 10, {.align = TextAlign::Center}),
                         GapBlock::vertical(4),
                         text("فاتورة مبيعات", m_fonts.bold, 11, {.align = TextAlign::Center}),
                         ReceiptBlocks::divider(),
                         ReceiptBlocks::buildThermalRow("2025-03-07 09:05 PM", roll, "رقم: 1042", roll),
                         GapBlock::vertical(2),
                         ReceiptBlocks::buildThermalRow("العميل: أحمد علي", bold),
                         ReceiptBlocks::buildThermalItemsTable(m_fonts.bold, m_fonts.medium, items, paper),
                         ReceiptBlocks::buildThermalRow("الإجمالي:", {m_fonts.bold, wide ? 12.0 : 9.0}, "1,250.50",
                                                        {m_fonts.bold, wide ? 14.0 : 10.0}),
                         GapBlock::vertical(2),
                         ReceiptBlocks::buildThermalRow("المدفوع:", {m_fonts.medium, wide ? 10.0 : 9.0}, "1,300",
                                                        {m_fonts.medium, wide ? 10.0 : 9.0}),
                         ReceiptBlocks::divider(),
                         m_service.receiptBlocks().buildThermalFooter(m_fonts.bold, 8, true),
                         GapBlock::vertical(4)};
    // The page format comes from the service, which has to agree with the paper value read above;
    // both follow the same setting.
    DocumentSection section{m_service.receiptBlocks().thermalPageFormat()};
    section.body = {std::make_shared<ColumnBlock>(body, ColumnOptions{.cross = CrossAlign::Center})};
    return DocumentRenderer::render({"receipt", {section}});
  }

  // The fields are name, unit, price, quantity and total, as ready text: 5 x 210.50 is written out
  // as 1,052.50, and nothing here computes it. The second name is long enough to wrap, and the
  // third line has no unit while the others do, so its unit cell shows the "---" that the picture
  // test looks for.
  static QList<ThermalItemRow> receiptItems() {
    return {{"شاي العروسة 250 جم", "علبة", "45", "2", "90"},
            {"أرز مصري فاخر معبأ كيس خمسة كيلو جرام من المزرعة", "كيس", "210.50", "5", "1,052.50"},
            {"مياه معدنية", "", "6", "18", "108"}};
  }

 private slots:
  void initTestCase() { m_fonts = DocumentFonts::load(m_service); }

  // Each row pairs a header with phrases that must and must not be on the page. QTest runs this
  // after initTestCase, so header() already has its fonts.
  void headerShowsWhatItsInputsHold_data() {
    QTest::addColumn<DocumentHeader>("input");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const DocumentHeader full = header();
    QTest::newRow("full") << full
                          << QStringList{"سوبر ماركت النور",
                                         "هاتف: 01001234567",
                                         "العنوان: شارع النيل، الجيزة",
                                         "الرقم الضريبي: 300-456-789",
                                         "فاتورة مبيعات",
                                         "فاتورة رقم: 1042",
                                         "العميل: أحمد علي",
                                         "01112223334",
                                         "طريقة الدفع: نقدا",
                                         "بواسطة: منى"}
                          << QStringList{"السجل التجاري"};
    // Blanks the optional values one by one: a label whose value is empty must vanish with it,
    // which is why the absent list holds labels such as the phone's and not only values. The
    // registration number goes the other way, set here and missing from the full header.
    DocumentHeader bare = full;
    bare.phone = "";
    bare.address = "";
    bare.taxNumber = "";
    bare.crNumber = "77";
    // The subtitle is optional: here it has no value at all, while the compact header below holds
    // an empty string, so both forms of nothing are rendered.
    bare.subtitle.reset();
    bare.partyPhone = "---";
    bare.dateValue = "";
    bare.creatorName = "";
    QTest::newRow("bare") << bare << QStringList{"السجل التجاري: 77"}
                          << QStringList{"هاتف",        "العنوان",     "الرقم الضريبي", "فاتورة رقم",
                                         "01112223334", "طريقة الدفع", "بواسطة"};
    // The compact header keeps the address from the full one, yet the page must not show it. The
    // party behaves differently from the optional fields: with label and name empty, its line
    // stays and reads "---: ---".
    DocumentHeader compact = full;
    compact.isCompact = true;
    compact.subtitle = "";
    compact.partyLabel = "";
    compact.partyName = "";
    QTest::newRow("compact") << compact << QStringList{"سوبر ماركت النور", "---: ---", "فاتورة مبيعات"}
                             << QStringList{"العنوان"};
    // The longest name a shop may type prints whole in the narrowest header.
    DocumentHeader longest = compact;
    longest.shopName = QStringLiteral("مؤسسة الحاج عبد الرحمن للتجارة");
    // Guards the sample itself: its 26 letters and 4 spaces make 30 characters, which must equal
    // the limit. If the limit changes, this fails and asks for a new sample, where otherwise the
    // row would quietly stop testing the longest name.
    QCOMPARE(longest.shopName.size(), kMaxShopNameLength);
    // The name is looked for word by word, so it may wrap onto several lines without failing the
    // row.
    QTest::newRow("longest shop name") << longest << longest.shopName.split(' ') << QStringList{};
  }
  void headerShowsWhatItsInputsHold() {
    QFETCH(DocumentHeader, input);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    input.boldFont = m_fonts.bold;
    input.regularFont = m_fonts.regular;
    // The compact flag also chooses the paper, so compact headers are tested on the narrower A5
    // page.
    const PdfProbe pdf(a4(input, {}, input.isCompact ? PageFormat::a5() : PageFormat::a4()));
    const QString words = pdf.text();
    for (const QString& expected : present) QVERIFY2(PdfProbe::containsWords(words, expected), qPrintable(expected));
    for (const QString& missing : absent) QVERIFY2(!PdfProbe::containsWords(words, missing), qPrintable(missing));
  }

  // Compares two renders of the same header, without and with a logo. The icon font serves as the
  // sign of the placeholder: it is embedded when the placeholder is drawn and must be gone once a
  // picture takes its place.
  void logoIsFittedOrReplacedByThePlaceholder() {
    DocumentHeader h = header();
    const PdfProbe placeholder(a4(h, {}));
    QVERIFY(placeholder.embeddedFonts().contains("MaterialIcons-Regular"));
    // pdfimages prints its column titles even for a PDF without pictures, and they do not contain
    // the word "image", so finding it means a picture was listed.
    QVERIFY(!PdfProbe::run("pdfimages", {"-list", placeholder.path()}).contains("image"));
    // RGB32 has no alpha channel, so the picture needs no separate mask, which could add a second
    // line to the list counted below.
    h.logo = QImage(300, 100, QImage::Format_RGB32);
    // A QImage made from a size has undefined pixels until it is filled.
    h.logo.fill(QColor(0x15, 0x65, 0xC0));
    const PdfProbe withLogo(a4(h, {}));
    QVERIFY(!withLogo.embeddedFonts().contains("MaterialIcons-Regular"));
    const QStringList images = PdfProbe::run("pdfimages", {"-list", withLogo.path()}).split('\n').filter("image");
    QCOMPARE(images.size(), 1);
    // simplified() collapses the padding between columns, which brings width and height together
    // as "300 100".
    QVERIFY(images.first().simplified().contains("300 100"));  // the picture kept whole, fitted by the page
  }

  // Renders the same title and summary row at two settings and compares the heights of their
  // words. The summary value is the control: it has to grow, or an unchanged title would prove
  // nothing.
  void sectionTitleKeepsItsSizeWhateverTheFontSetting() {
    auto height = [this](double fontSize) {
      m_settings.values.a4FontSize = fontSize;
      DocumentSection section{PageFormat::a4()};
      section.body = {DocumentBlocks::buildSectionTitle("ملخص", m_fonts.bold),
                      m_service.blocks().buildSummaryTableRow("الإجمالي:", "100", m_fonts.regular, m_fonts.bold)};
      const PdfProbe pdf(DocumentRenderer::render({"title", {section}}));
      return std::pair(pdf.boxOf(1, "ملخص").height(), pdf.boxOf(1, "100").height());
    };
    const auto [titleSmall, valueSmall] = height(10.5);
    const auto [titleLarge, valueLarge] = height(20);
    // Restored before the checks, because the settings are shared with the tests that run later.
    m_settings.values.a4FontSize = 10.5;
    QCOMPARE(titleSmall, titleLarge);
    // The setting grows by 20 / 10.5, about 1.9 times; asking for 1.5 leaves room for rounding and
    // for how the word box is measured.
    QVERIFY(valueLarge > valueSmall * 1.5);
  }

  // A full invoice page whose 12 rows, section title and summary must fit one A4 sheet, which the
  // footer then numbers 1 of 1.
  void a4PageWithHeaderTableAndFooter() {
    QList<TableRow> rows;
    for (int i = 1; i <= 12; ++i) {
      // Cells go from the leftmost column to the rightmost, as table columns run from the left:
      // the total comes first and the product last, so a right-to-left reader meets the product
      // first. The heading row and the column list must keep this order.
      rows.append({text(QString("%1.00").arg(i * 125), m_fonts.regular, 9.5), text("125.00", m_fonts.regular, 9.5),
                   text(QString::number(i), m_fonts.regular, 9.5), text(fixArabic("قطعة"), m_fonts.regular, 9.5),
                   text(fixArabic(QString("منتج تجريبي رقم %1").arg(i)), m_fonts.regular, 9.5)});
    }
    const TableRow head{text("الإجمالي", m_fonts.bold, 9.5), text("السعر", m_fonts.bold, 9.5),
                        text("الكمية", m_fonts.bold, 9.5), text("الوحدة", m_fonts.bold, 9.5),
                        text("المنتج", m_fonts.bold, 9.5)};
    // The flex weights add up to 6.3, and the product column takes 2.7 of them, as it holds the
    // longest text.
    const BlockPtr table = std::make_shared<TableBlock>(
        QList<TableColumn>{TableColumn::flex(1), TableColumn::flex(1), TableColumn::flex(0.8), TableColumn::flex(0.8),
                           TableColumn::flex(2.7)},
        head, rows,
        TableStyle{.headerFill = QColor(0xF5, 0xF5, 0xF5),
                   .cellPadding = QMarginsF(4, 3.5, 4, 3.5),
                   .headerRuleWidth = 0.5,
                   .headerRuleColor = QColor(0xBD, 0xBD, 0xBD),
                   .rowRuleWidth = 0.5,
                   .rowRuleColor = QColor(0xEE, 0xEE, 0xEE)});
    // The three figures agree: 9750 less 250 is 9500, which the page must print with a thousands
    // separator as 9,500.
    const BlockPtr summary = std::make_shared<RowBlock>(
        QList<RowItem>{
            {m_service.blocks().buildSummaryItem("إجمالي الأصناف", 9750, "ج.م", m_fonts.bold, m_fonts.regular)},
            {m_service.blocks().buildSummaryItem("الخصم", 250, "ج.م", m_fonts.bold, m_fonts.regular)},
            {m_service.blocks().buildSummaryItem("الصافي", 9500, "ج.م", m_fonts.bold, m_fonts.regular, true)}},
        RowOptions{.main = MainAlign::SpaceEvenly});
    const PdfProbe pdf(
        a4(header(), {table, GapBlock::vertical(10), DocumentBlocks::buildSectionTitle("الملخص", m_fonts.bold),
                      GapBlock::vertical(6), summary}));
    QCOMPARE(pdf.pageCount(), 1);
    // One search takes words from the last table row, the summary and the footer, so a page that
    // lost its lower part fails here.
    QVERIFY(PdfProbe::containsWords(pdf.text(), "منتج تجريبي رقم 12 الصافي 9,500 صفحة 1 من 1"));
    QCOMPARE(pdf.savePictures(picturesFolder(), "a4_invoice_page").size(), 1);
  }

  void rollReceiptPictures_data() {
    QTest::addColumn<int>("paper");
    QTest::newRow("80 mm") << 80;
    QTest::newRow("58 mm") << 58;
  }
  void rollReceiptPictures() {
    QFETCH(int, paper);
    m_settings.values.thermalPaperSize = paper;
    // Blanks rather than an empty string: the closing words checked at the end must be printed
    // with such a setting too.
    m_settings.values.thermalReceiptFooter = "  ";
    const PdfProbe pdf(receipt(receiptItems()));
    // Both settings go back as soon as the PDF exists, ahead of the checks, which may leave the
    // function early.
    m_settings.values.thermalPaperSize = 80;
    m_settings.values.thermalReceiptFooter = DocumentSettings().thermalReceiptFooter;
    // The picture is written before the text is checked, so a wrong page can still be looked at.
    QCOMPARE(pdf.savePictures(picturesFolder(), QString("roll_%1mm").arg(paper), 180).size(), 1);
    QCOMPARE(pdf.pageCount(), 1);
    // On the narrow roll the longer headings wrap inside their columns.
    QVERIFY2(PdfProbe::containsWords(pdf.text(), "الصنف السعر مياه معدنية --- زيلمورا - Zelmora"),
             qPrintable(pdf.text()));
  }

  // On the narrow roll a long figure stays on one line and clear of the bars and the border: it shrinks to the
  // smallest readable size (6 pt), its column takes the width it needs from the names' column, down to the name's
  // longest word (a name never breaks inside a word), and only where even that is too narrow do the figures go below
  // that size together.
  void figuresOnTheNarrowRollStayReadable_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("total");
    // True demands at least the height of 6 pt type; false lets the figures shrink to 0.6 of it,
    // the height of 3.6 pt type.
    QTest::addColumn<bool>("readableSize");
    // With no unit on the line the table has no unit column, and the 12 characters of this total
    // fit at a readable size. The next row has a total of the same length, but its unit column
    // takes the room, so it may go smaller.
    QTest::newRow("seven digits") << ""
                                  << "246,913.58"
                                  << "1,234,567.89" << true;
    QTest::newRow("seven digits beside a unit column") << "كرتونة"
                                                       << "12,345.68"
                                                       << "1,234,568.00" << false;
    QTest::newRow("five digits beside a unit column") << "كيس"
                                                      << "3,026.25"
                                                      << "15,131.25" << true;
    QTest::newRow("wider than any column") << "كرتونة"
                                           << "246,913.58"
                                           << "1,234,567,890,123.45" << false;
  }
  // Prints one item on the 58 mm roll, finds its total by position, and checks that it is whole,
  // on one line, large enough and clear of its neighbours. The quantity's box is the anchor for
  // these positions.
  void figuresOnTheNarrowRollStayReadable() {
    QFETCH(QString, unit);
    QFETCH(QString, price);
    QFETCH(QString, total);
    QFETCH(bool, readableSize);
    const QString name = QStringLiteral("أرز مصري فاخر معبأ كيس خمسة كيلو");
    m_settings.values.thermalPaperSize = 58;
    const PdfProbe pdf(receipt({{name, unit, price, "5", total}}));
    // The width is restored before the first check can end the function.
    m_settings.values.thermalPaperSize = 80;
    pdf.savePictures(picturesFolder(), QString("narrow_roll_figures_%1").arg(QTest::currentDataTag()).replace(' ', '_'),
                     180);

    // The total's column is the leftmost, left of the quantity: the figure stands there whole, on one line.
    const QRectF quantity = pdf.boxOf(1, "5");
    // Without a real box for the quantity, the comparisons with its edges below would mean
    // nothing.
    QVERIFY(!quantity.isEmpty());
    static const QRegularExpression figureWord(QStringLiteral("^[\\d,.]+$"));
    QList<QRectF> pieces;
    QString read;
    for (const auto& [word, box] : pdf.wordBoxes(1)) {
      // Keeps words that end left of the quantity, lie within 15 pt of its height and consist of
      // digits, commas and points. The band is deep enough to catch a figure broken over two close
      // lines, and it leaves out figures printed higher up or lower down the roll.
      if (box.right() <= quantity.left() && qAbs(box.center().y() - quantity.center().y()) < 15 &&
          figureWord.match(word).hasMatch()) {
        pieces << box;
        read += word;
      }
    }
    QCOMPARE(read, total);
    // A figure broken in two could still join up to the right text above, so the count of pieces
    // is what proves that it stayed in one.
    QCOMPARE(pieces.size(), 1);
    // Every word of the name stands whole on a line of its own column.
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    const QStringList lines = pdf.text().split(QLatin1Char('\n'));
    for (const QString& word : PdfProbe::normalised(name).split(' ')) {
      // Blanks are removed from a copy of the line, so one that the extraction puts inside a word
      // does no harm. A word broken over two lines is whole in neither and fails.
      QVERIFY2(std::any_of(lines.begin(), lines.end(),
                           [&](const QString& line) { return QString(line).remove(blanks).contains(word); }),
               qPrintable(word + "\n" + pdf.text()));
    }

    // Measures the yardstick instead of computing it: the first four characters of the total, such
    // as "1,23", are set at 6 pt on the same roll, and the height of their box is compared with
    // that of the figure.
    DocumentSection smallest{PageFormat::roll(58)};
    smallest.body = {text(total.left(4), m_fonts.bold, 6)};
    const QRectF reference = PdfProbe(DocumentRenderer::render({"reference", {smallest}})).boxOf(1, total.left(4));
    QVERIFY(!reference.isEmpty());
    for (const QRectF& piece : pieces) {
      // Below the readable size only where the columns' smallest widths do not fit together, and never below 0.6 of it.
      const qreal floor = readableSize ? reference.height() : reference.height() * 0.6;
      // The 0.01 pt absorbs rounding in the extracted coordinates.
      QVERIFY2(piece.height() >= floor - 0.01, qPrintable(QString("%1 < %2").arg(piece.height()).arg(floor)));
      QVERIFY2(piece.left() >= 2 + 0.8 + 1, qPrintable(QString::number(piece.left())));  // margin, border, inset
      // At least 1 pt must stay free before the quantity; on the other side the figure starts no
      // nearer than 3.8 pt from the page's edge.
      QVERIFY2(piece.right() + 1 <= quantity.left(), qPrintable(QString::number(piece.right())));
    }
  }

  // Three cases: a line without a unit gives neither the column nor its "---", and a receipt
  // without items still prints the headings, again without the unit's.
  void itemsTableHasAUnitColumnOnlyWhenALineHasAUnit() {
    const PdfProbe without(receipt({{"مياه معدنية", "", "6", "18", "108"}}));
    QVERIFY(!PdfProbe::containsWords(without.text(), "الوحدة"));
    QVERIFY(!without.text().contains("---"));
    const PdfProbe empty(receipt({}));
    QVERIFY(PdfProbe::containsWords(empty.text(), "الصنف السعر الكمية"));
    QVERIFY(!PdfProbe::containsWords(empty.text(), "الوحدة"));
  }

  // Checks the rows before layout. Three sale items go in and two come out, so rows[0] is the
  // partly returned one: 3 sold less 1 returned leaves 2, and 2 x 10 gives 20, with the return
  // noted in the name.
  void receiptRowsLeaveOutWhatWasReturnedInFull() {
    SaleItemModel returned{.productName = "شاي", .price = 10, .quantity = 3, .returnedQuantity = 3};
    SaleItemModel partly{
        .productName = "سكر", .price = 10, .quantity = 3, .unit = QString("كيس"), .returnedQuantity = 1};
    SaleItemModel unnamed{.price = 5, .quantity = 1};
    const UnitFormatter units;
    const QList<ThermalItemRow> rows = ReceiptBlocks::saleReceiptItemRows({returned, partly, unnamed}, units);
    // Also guards the indexing below, since a wrong count ends the test here.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].name, QStringLiteral("سكر (مرتجع: 1 كيس)"));
    QCOMPARE(rows[0].qty, QStringLiteral("2"));
    QCOMPARE(rows[0].total, QStringLiteral("20"));
    QCOMPARE(rows[1].name, QStringLiteral("منتج غير معروف"));
    // A purchase line keeps an empty name as it is, while a sale line without one gets the text
    // for an unknown product.
    PurchaseItemModel bought{.productName = "", .costPrice = 4, .quantity = 2};
    QCOMPARE(ReceiptBlocks::purchaseReceiptItemRows({bought}, units).first().name, QString());
  }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output is included below, after the class
// it describes.
QTEST_MAIN(DocumentBlocksTest)
#include "tst_document_blocks.moc"
