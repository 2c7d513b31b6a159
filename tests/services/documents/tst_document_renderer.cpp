/*
 * Builds small documents out of layout blocks, renders them and measures the resulting PDF through
 * PdfProbe. Rows and lines carry numbered labels such as L0001 or W001, so a test can count what
 * was printed and tell a lost line from a repeated one. Other tests compare word boxes in points
 * with the page size and margins. The fonts loaded in initTestCase are shared by the tests and
 * must be there before a block is built.
 */
#include <QRegularExpression>
#include <QtTest>

#include "document_fixture.h"
#include "log_capture.h"
#include "pdf_probe.h"
#include "services/documents/layout/box_block.h"
#include "services/documents/layout/column_block.h"
#include "services/documents/layout/document_renderer.h"
#include "services/documents/layout/gap_block.h"
#include "services/documents/layout/row_block.h"
#include "services/documents/layout/table_block.h"
#include "services/documents/layout/text_block.h"

// The layout engine as a reader meets it: pages, repeated table headers, page numbers, roll heights, flexible gaps,
// right-to-left placement and content larger than a page, checked in the written PDF.
class DocumentRendererTest : public QObject {
  Q_OBJECT

 private:
  // Built without settings or other collaborators: these tests take only the fonts and the page
  // footer from it.
  PdfService m_service{nullptr, nullptr, nullptr};
  DocumentFonts m_fonts;

  // Sets text in the regular font, so a test that needs other fonts builds its TextBlock itself.
  BlockPtr text(const QString& value, qreal size = 10, TextOptions options = {}) {
    return std::make_shared<TextBlock>(value, TextStyle{m_fonts.regular, size}, options);
  }

  // Makes a table of labelled rows. Cells are listed from the leftmost column, so the label stands
  // under the total's heading and the name comes last, at the right.
  BlockPtr itemsTable(int rows) {
    TableStyle style{.headerFill = QColor(0xEE, 0xEE, 0xEE)};
    const TableRow header{text("الإجمالي"), text("الكمية"), text("اسم الصنف")};
    QList<TableRow> body;
    for (int i = 1; i <= rows; ++i) {
      const QString name = QString("منتج رقم %1").arg(i);
      // The label is padded to four digits, 7 becoming L0007, which is the form rowLabels searches
      // for; the quantity cycles from 1 to 7.
      body.append({text(QString("L%1").arg(i, 4, 10, QChar('0'))), text(QString::number(i % 7 + 1)), text(name)});
    }
    return std::make_shared<TableBlock>(
        QList<TableColumn>{TableColumn::flex(1), TableColumn::fixed(60), TableColumn::flex(3)}, header, body, style);
  }

  // Returns how many labels the text holds and adds them to a set the caller keeps across pages. A
  // row printed twice raises the count but not the set, and a lost row lowers both, so comparing
  // the two with the number of rows tells these apart.
  static int rowLabels(const QString& text, QSet<QString>* seen) {
    int count = 0;
    static const QRegularExpression label(QStringLiteral("L\\d{4}"));
    for (auto it = label.globalMatch(text); it.hasNext(); ++count) seen->insert(it.next().captured());
    return count;
  }

 private slots:
  void initTestCase() { m_fonts = DocumentFonts::load(m_service); }

  void longTableRepeatsItsHeaderAndNumbersEveryPage() {
    DocumentSection section{PageFormat::a4()};
    // The builder is called per page and makes a new block each time; the title it gives must be
    // found on every page below.
    section.header = [this](const PageContext&) { return text("تقرير المخزون", 16); };
    section.footer = m_service.blocks().footerBuilder(m_fonts.regular);
    section.body = {itemsTable(300)};
    const PdfProbe pdf(DocumentRenderer::render({"Inventory_Report", {section}}));

    const int pages = pdf.pageCount();
    // Only a lower bound, to be sure the table really crosses several page breaks; the exact
    // number depends on line heights.
    QVERIFY2(pages >= 5, qPrintable(QString::number(pages)));
    // A4 is 595.28 x 841.89 pt, which toSize() rounds to 595 x 842.
    QCOMPARE(pdf.pageSize(1).toSize(), QSize(595, 842));
    QSet<QString> seen;
    int labels = 0;
    for (int page = 1; page <= pages; ++page) {
      const QString words = pdf.text(page);
      QVERIFY2(PdfProbe::containsWords(words, "تقرير المخزون اسم الصنف الكمية الإجمالي"), qPrintable(words));
      // value(0) gives an empty string when no line has the footer's word, so a missing footer
      // fails the comparison below instead of reading past the list.
      const QString footer = words.split('\n').filter("صفحة").value(0);
      QStringList numbers;
      for (auto it = QRegularExpression("\\d+").globalMatch(footer); it.hasNext();) numbers << it.next().captured();
      // Extraction of right-to-left text may return the page number and the page count in either
      // order, so both lists are sorted. They sort as text, which is harmless because both do:
      // page 2 of 10 is "10", "2" on either side.
      numbers.sort();
      QStringList expected{QString::number(page), QString::number(pages)};
      expected.sort();
      QVERIFY2(numbers == expected, qPrintable(footer));
      labels += rowLabels(words, &seen);
    }
    QCOMPARE(labels, 300);  // every row once: none lost at a page break, none printed twice
    QCOMPARE(seen.size(), 300);
  }

  // The widths are in points: 204.09 pt is 72 mm and 136.06 pt is 48 mm, so the page is narrower
  // than the paper it is named after.
  void rollPageIsAsTallAsItsContent_data() {
    QTest::addColumn<int>("paper");
    QTest::addColumn<double>("width");
    QTest::newRow("80 mm") << 80 << 204.09;
    QTest::newRow("58 mm") << 58 << 136.06;
  }
  // Renders a short and a long roll of the same width and works with the difference of their
  // heights, in which margins and other fixed parts cancel out.
  void rollPageIsAsTallAsItsContent() {
    QFETCH(int, paper);
    QFETCH(double, width);
    auto receipt = [&](int lines) {
      QList<BlockPtr> body;
      for (int i = 1; i <= lines; ++i) body << text(QString("سطر %1").arg(i), 9);
      // A Latin marker as the last line, used below to find where the content ends.
      body << text("END", 9);
      DocumentSection section{PageFormat::roll(paper)};
      section.body = {std::make_shared<ColumnBlock>(body, ColumnOptions{.cross = CrossAlign::Center})};
      return PdfProbe(DocumentRenderer::render({"receipt", {section}}));
    };
    const PdfProbe shortRoll = receipt(3);
    const PdfProbe longRoll = receipt(30);
    QCOMPARE(longRoll.pageCount(), 1);
    const QSizeF shortSize = shortRoll.pageSize(1);
    const QSizeF longSize = longRoll.pageSize(1);
    QVERIFY(qAbs(shortSize.width() - width) < 0.6);
    QVERIFY(qAbs(longSize.width() - width) < 0.6);
    // The rolls have 4 and 31 lines, END included, so the difference covers 27 lines. One line of
    // 9 pt type must come out between 9 and 20 pt high.
    const qreal lineHeight = (longSize.height() - shortSize.height()) / 27;
    QVERIFY2(lineHeight > 9 && lineHeight < 20, qPrintable(QString::number(lineHeight)));
    // Nothing but the bottom margin and the last line's descent below the last line.
    const QRectF end = longRoll.boxOf(1, "END");
    QVERIFY2(longSize.height() - end.bottom() < 6 + lineHeight / 2, qPrintable(QString::number(end.bottom())));
  }

  // With weights 1 and 3 the gaps take a quarter and three quarters of the height the three texts
  // leave free, so the second must measure three times the first.
  void flexibleGapsShareTheHeightLeftOnThePage() {
    DocumentSection section{PageFormat::a4()};
    section.body = {text("TOP"), GapBlock::flexible(1), text("MIDDLE"), GapBlock::flexible(3), text("BOTTOM")};
    const PdfProbe pdf(DocumentRenderer::render({"gaps", {section}}));
    QCOMPARE(pdf.pageCount(), 1);
    const QRectF top = pdf.boxOf(1, "TOP");
    const QRectF middle = pdf.boxOf(1, "MIDDLE");
    const QRectF bottom = pdf.boxOf(1, "BOTTOM");
    const qreal first = middle.top() - top.bottom();
    const qreal second = bottom.top() - middle.bottom();
    QVERIFY2(qAbs(second / first - 3) < 0.05, qPrintable(QString("%1 %2").arg(first).arg(second)));
    // The page ends 16 pt above its lower edge, at 825.89 pt. The last word must reach within 12
    // pt of that, which shows that the gaps used up the height.
    QVERIFY2(841.89 - 16 - bottom.bottom() < 12, qPrintable(QString::number(bottom.bottom())));
  }

  // Pins down two opposite directions: the first item of a row stands at the right edge, while the
  // first column of a table stands at the left. Code that fills tables for right-to-left readers
  // relies on this and lists its cells in reverse.
  void rowsRunRightToLeftWhileTableColumnsRunFromTheLeft() {
    DocumentSection section{PageFormat::a4()};
    const TableRow header{text("COLA"), text("COLB")};
    section.body = {std::make_shared<RowBlock>(QList<RowItem>{{text("FIRST")}, {text("SECOND")}}),
                    text("START", 10, {.fillWidth = true}),
                    std::make_shared<TableBlock>(QList<TableColumn>{TableColumn::widest(), TableColumn::widest()},
                                                 header, QList<TableRow>{{text("1"), text("2")}})};
    const PdfProbe pdf(DocumentRenderer::render({"directions", {section}}));
    QVERIFY(pdf.boxOf(1, "FIRST").left() > pdf.boxOf(1, "SECOND").right() - 0.5);
    // The content's right edge is at 595.28 - 16 = 579.28 pt. The row's first item must end within
    // 2 pt of it, and so must the text that fills the width.
    QVERIFY(595.28 - 16 - pdf.boxOf(1, "FIRST").right() < 2);
    QVERIFY(595.28 - 16 - pdf.boxOf(1, "START").right() < 2);
    QVERIFY(pdf.boxOf(1, "COLA").right() < pdf.boxOf(1, "COLB").left());
  }

  // A row taller than a page goes on over the pages after it: its long cell splits between lines, every line printed
  // once; the cells that fit (the row's label) stand beside every part; the rows after it follow. A paragraph does
  // the same outside a table.
  void contentTallerThanAPageGoesOnOverTheNextPages_data() {
    QTest::addColumn<bool>("inTable");
    QTest::newRow("table row") << true;
    QTest::newRow("paragraph") << false;
  }
  void contentTallerThanAPageGoesOnOverTheNextPages() {
    QFETCH(bool, inTable);
    QStringList lines;
    for (int i = 1; i <= 120; ++i) lines << QString("سطر W%1 من البيان").arg(i, 3, 10, QChar('0'));
    // Line separators break lines inside one paragraph, so the 120 lines form a single block that
    // the layout has to split itself.
    const BlockPtr tall = text(lines.join(QChar::LineSeparator));
    DocumentSection section{PageFormat::a5()};
    section.footer = m_service.blocks().footerBuilder(m_fonts.regular);
    if (inTable) {
      const QList<TableRow> rows{{text("L0001"), text("1"), text("منتج")},
                                 {text("L0002"), text("2"), tall},
                                 {text("L0003"), text("3"), text("منتج")}};
      // A line ahead of the tall content makes it start below the top of the page, so the first
      // part has less room than the later ones.
      section.body = {text("BEFORE"),
                      std::make_shared<TableBlock>(
                          QList<TableColumn>{TableColumn::flex(1), TableColumn::fixed(60), TableColumn::flex(3)},
                          TableRow{text("الإجمالي"), text("الكمية"), text("اسم الصنف")}, rows)};
    } else {
      section.body = {text("BEFORE"), tall, text("L0003")};
    }
    // Must exist before the render, or messages logged during it would be missed.
    LogCapture log;
    const PdfProbe pdf(DocumentRenderer::render({"oversized", {section}}));
    const int pages = pdf.pageCount();
    QVERIFY2(pages >= 4, qPrintable(QString::number(pages)));
    QMap<QString, int> printed;
    for (int page = 1; page <= pages; ++page) {
      const QString words = pdf.text(page);
      bool holdsTall = false;
      static const QRegularExpression line(QStringLiteral("W\\d{3}"));
      // The loop's step sets holdsTall, so it turns true after the first label found and stays
      // false on a page without one. A label new to the map starts at zero before it is counted.
      for (auto it = line.globalMatch(words); it.hasNext(); holdsTall = true) ++printed[it.next().captured()];
      // Applies to pages that hold a part of the tall cell: the row's label and the column
      // headings must stand beside it.
      if (inTable && holdsTall) {
        QVERIFY2(words.contains("L0002") && PdfProbe::containsWords(words, "اسم الصنف"), qPrintable(words));
      }
    }
    // 120 different labels mean that no line was lost; the counts of 1 below mean that none was
    // printed twice.
    QCOMPARE(printed.size(), 120);
    for (auto it = printed.cbegin(); it != printed.cend(); ++it) QVERIFY2(it.value() == 1, qPrintable(it.key()));
    QVERIFY(pdf.text(1).contains("BEFORE"));
    QVERIFY(pdf.text(pages).contains("L0003"));
    QVERIFY2(log.lines().filter("clipped").isEmpty(), qPrintable(log.lines().join('\n')));
  }

  // A cell that cannot split (a box of fixed height taller than a page) is cut at the page's foot under a note that
  // says so; the row's other cells go on, and so do the rows after it.
  void aCellThatCannotSplitIsMarkedWhereThePageCutsIt() {
    QStringList lines;
    for (int i = 1; i <= 60; ++i) lines << QString("W%1").arg(i, 3, 10, QChar('0'));
    // An A5 page is about 595 pt high, so a box of 2000 pt could not fit even on three of them.
    const BlockPtr fixedBox = std::make_shared<BoxBlock>(text("BOXED"), BoxStyle{.height = 2000});
    const QList<TableRow> rows{{text("L0001"), text(lines.join(QChar::LineSeparator)), fixedBox},
                               {text("L0002"), text("2"), text("منتج")}};
    TableStyle style;
    // The table writes the note about the cut itself, so it needs a font that no cell supplies.
    style.markFont = m_fonts.regular;
    DocumentSection section{PageFormat::a5()};
    // The empty header row leaves the table without headings.
    section.body = {std::make_shared<TableBlock>(QList<TableColumn>(3, TableColumn::flex(1)), TableRow{}, rows, style)};
    const PdfProbe pdf(DocumentRenderer::render({"cut", {section}}));
    const QString first = pdf.text(1);
    QVERIFY2(first.contains("BOXED") && PdfProbe::containsWords(first, "لا تتسع له الصفحة"), qPrintable(first));
    const QString all = pdf.text();
    // W060 is the last line of the cell that can split, and L0002 opens the next row: both must
    // still be reached after the cut.
    QVERIFY(all.contains("W060") && all.contains("L0002"));
    // The box is not drawn again beside the later parts of its row, unlike a cell that fits.
    QCOMPARE(all.count("BOXED"), 1);
    pdf.savePictures(picturesFolder(), "table_cut_cell");
  }

  void documentFontsAreEmbeddedAsSubsets() {
    DocumentSection section{PageFormat::a4()};
    // One paragraph with a span in each of the four fonts, so a single render has to embed them
    // all. The last span is a private use character, which the icon font draws as a symbol.
    section.body = {std::make_shared<TextBlock>(QList<TextSpan>{{"فاتورة ", {m_fonts.bold, 14}},
                                                                {"مبيعات ", {m_fonts.regular, 12}},
                                                                {"قطعة ", {m_fonts.medium, 12}},
                                                                {QString(QChar(0xE84F)), {m_fonts.icons, 20}}})};
    const QByteArray bytes = DocumentRenderer::render({"fonts", {section}});
    const PdfProbe pdf(bytes);
    QStringList fonts = pdf.embeddedFonts();
    // Sorted because the order in which fonts are listed is not part of the check.
    fonts.sort();
    QCOMPARE(fonts, (QStringList{"Cairo-ExtraBold", "Cairo-Medium", "Cairo-SemiBold", "MaterialIcons-Regular"}));
    qint64 whole = 0;
    for (const QString& path : {PdfService::kBoldFontPath, PdfService::kRegularFontPath, PdfService::kMediumFontPath,
                                PdfService::kIconFontPath})
      whole += QFile(path).size();
    // The PDF must stay under a tenth of the four font files together, which whole fonts would
    // exceed. A font file that is not found counts as 0 bytes, so wrong paths make this check fail
    // rather than pass.
    QVERIFY2(bytes.size() * 10 < whole, qPrintable(QString("%1 of %2").arg(bytes.size()).arg(whole)));
    // A subset may renumber its glyphs, so the text is read back to show that the characters can
    // still be recovered.
    QVERIFY(PdfProbe::containsWords(pdf.text(), "فاتورة مبيعات قطعة"));
  }
};

QTEST_MAIN(DocumentRendererTest)
#include "tst_document_renderer.moc"
