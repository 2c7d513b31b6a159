/*
 * Renders four documents and prints, for each, the median time to bytes beside the time for
 * painting its texts alone, and the ratio of the two. The builders do double duty: besides the
 * document or sale they return, they append texts to a list of `Run`, and that list is what
 * `paintedAlone` paints. The order in `main` matters: the fonts must be loaded first, then the
 * lists are filled, and then the timings run. The limits are only printed beside the figures; the
 * exit code is 0 whatever they are.
 */
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>

#include "services/documents/blocks/document_blocks.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/receipt_blocks.h"
#include "services/documents/invoices/sale_document_layout.h"
#include "services/documents/layout/column_block.h"
#include "services/documents/layout/document_renderer.h"
#include "services/documents/layout/points_device.h"
#include "services/documents/layout/table_block.h"
#include "services/documents/layout/text_block.h"
#include "services/documents/pdf_service.h"
#include "services/rules/unit_formatter.h"

// Time to bytes of a 300-line A4 document with repeated headers and of an 80 mm receipt of 30 lines, and of the sale
// documents themselves (a 30-line roll receipt, a 300-line A4 invoice), against the limit: the same text runs painted
// with QPainter alone into a QPdfWriter (shaped, no layout engine).
namespace {
struct Fonts {
  DocumentFont bold;
  DocumentFont regular;
};

// Sorts the times and takes the middle one, so a single slow run doesn't shift the figure. The run
// counts used are odd, which gives a true middle: index 4 of 9, index 15 of 31. At least one run
// is needed.
template <typename Work>
double medianMilliseconds(Work work, int runs) {
  QList<double> times;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    work();
    times << timer.nsecsElapsed() / 1e6;
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// One text with the font and size to paint it in. It carries no position, since `paintedAlone`
// gives each text its own place.
struct Run {
  QString text;
  DocumentFont font;
  qreal size;
};

// The floor: every text of the document shaped and painted once, at fixed places, one page at a time.
QByteArray paintedAlone(const QList<Run>& runs, QSizeF page, int perPage) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  // At 72 dots per inch one device unit is one point, so the page size and the offsets below are
  // all in points.
  writer.setResolution(72);
  writer.setPageMargins(QMarginsF());
  writer.setPageSize(QPageSize(page, QPageSize::Point, QString(), QPageSize::ExactMatch));
  // Created after the page setup, because starting the painter starts the first page with the
  // settings in force at that moment.
  QPainter painter(&writer);
  int onPage = 0;
  qreal y = 20;
  for (const Run& run : runs) {
    // Checked before a text is painted, so a full last page isn't followed by an empty one. The
    // report's 1,204 texts at 160 to a page take 8 pages.
    if (onPage == perPage) {
      writer.newPage();
      onPage = 0;
      y = 20;
    }
    QTextLayout layout(run.text, run.font.font(run.size), pointsDevice());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    // One line for each text: it is shaped and placed, but not wrapped.
    QTextLine line = layout.createLine();
    line.setLineWidth(page.width() - 40);
    layout.endLayout();
    layout.draw(&painter, QPointF(20, y));
    // The texts overlap on purpose, as only the cost of shaping and painting counts. The last of
    // 160 starts at 20 + 159 * 2 = 338 points, well inside an A4 page.
    y += 2;
    ++onPage;
  }
  // Ending the painter finishes the PDF and writes its closing part to the buffer; before that the
  // bytes aren't a complete document.
  painter.end();
  return bytes;
}

// Records the 4 heading cells once and 4 cells for each of the 300 rows, 1,204 runs in all. The
// title, the footers and the heading's repeats on later pages aren't recorded, so they count
// towards the rendered time only.
Document a4Report(const Fonts& fonts, QList<Run>* runs) {
  // Records the text and builds its block in one step, so a table cell can't be in the document
  // and missing from the runs.
  auto cell = [&](const QString& text, const DocumentFont& font) {
    runs->append({text, font, 9});
    return std::make_shared<TextBlock>(text, TextStyle{font, 9}, TextOptions{.align = TextAlign::Center});
  };
  const TableRow header{cell("الإجمالي", fonts.bold), cell("السعر", fonts.bold), cell("الكمية", fonts.bold),
                        cell("المنتج", fonts.bold)};
  QList<TableRow> rows;
  for (int i = 1; i <= 300; ++i) {
    // Filler figures that vary in width: row 10 reads 120.50, 12.50 and 2. Header, rows and column
    // widths share one order (total, price, quantity, product), so moving a column means changing
    // all three.
    rows.append({cell(QString("%1.50").arg(i * 12), fonts.regular), cell("12.50", fonts.regular),
                 cell(QString::number(i % 9 + 1), fonts.regular),
                 cell(fixArabic(QString("منتج تجريبي رقم %1").arg(i)), fonts.regular)});
  }
  DocumentSection section{PageFormat::a4()};
  // The fonts are captured by value because the renderer calls this after `a4Report` has returned.
  section.header = [fonts](const PageContext&) {
    return std::make_shared<TextBlock>("تقرير المخزون", TextStyle{fonts.bold, 16});
  };
  section.footer = [fonts](const PageContext& page) { return DocumentBlocks::buildFooter(page, fonts.regular, 10.5); };
  section.body = {std::make_shared<TableBlock>(
      QList<TableColumn>{TableColumn::flex(1), TableColumn::flex(1), TableColumn::flex(0.8), TableColumn::flex(2.7)},
      header, rows, TableStyle{.headerFill = QColor(0xEE, 0xEE, 0xEE)})};
  return {"bench", {section}};
}

// Thirty items of 50 make the 1,500 of the total row. The list gets five texts for each item and
// the shop's name, 151 runs; the total row isn't recorded.
Document receipt(const Fonts& fonts, QList<Run>* runs) {
  QList<ThermalItemRow> items;
  for (int i = 1; i <= 30; ++i) {
    items.append({QString("صنف رقم %1").arg(i), "قطعة", "12.50", QString::number(i % 4 + 1), "50"});
    for (const QString& text :
         {items.last().name, items.last().unit, items.last().price, items.last().qty, items.last().total})
      runs->append({text, fonts.regular, 8.5});
  }
  QList<BlockPtr> body{std::make_shared<TextBlock>("سوبر ماركت النور", TextStyle{fonts.bold, 14},
                                                   TextOptions{.align = TextAlign::Center}),
                       ReceiptBlocks::divider(),
                       ReceiptBlocks::buildThermalItemsTable(fonts.bold, fonts.regular, items, 80),
                       ReceiptBlocks::buildThermalRow("الإجمالي:", {fonts.bold, 12}, "1,500", {fonts.bold, 14})};
  runs->append({"سوبر ماركت النور", fonts.bold, 14});
  DocumentSection section{PageFormat::roll(80)};
  section.body = {std::make_shared<ColumnBlock>(body, ColumnOptions{.cross = CrossAlign::Center})};
  return {"receipt", {section}};
}
// A sale of `count` lines as the point of sale saves it, and the text runs its documents print.
SaleDocumentInput sale(int count, const Fonts& fonts, QList<Run>* runs) {
  SaleDocumentInput input;
  input.customer = PersonModel{};
  input.customer->name = QStringLiteral("أحمد علي");
  input.previousBalance = 250;
  input.sale.id = QStringLiteral("bench");
  // Set to zero first because the loop adds each line to it. The quantities cycle through 2, 3, 4,
  // 1, so 30 lines hold 75 units and come to 937.5, and 300 lines come to 9,375.
  input.sale.total = 0;
  for (int i = 1; i <= count; ++i) {
    SaleItemModel line;
    line.productName = QString("زيت عباد الشمس عبوة رقم %1").arg(i);
    line.unit = QStringLiteral("قطعة");
    line.quantity = i % 4 + 1;
    line.price = 12.5;
    input.sale.total += line.quantity * line.price;
    input.lines << line;
    for (const QString& text : {line.productName, *line.unit, QStringLiteral("12.5"), QString::number(line.quantity),
                                QString::number(line.quantity * line.price)})
      runs->append({text, fonts.regular, 9});
  }
  // Paid in full, so the sale adds no debt to the earlier balance of 250.
  input.sale.amountPaid = input.sale.total;
  // Labels that stand outside the table, added once whatever the number of lines: 30 lines give
  // 159 runs and 300 give 1,509.
  for (const char* label : {"سوبر ماركت النور", "فاتورة مبيعات", "العميل: أحمد علي", "الإجمالي:", "المدفوع:",
                            "طريقة التحصيل:", "الرصيد السابق:", "الرصيد الكلي المتبقي:", "شكراً لتسوقكم معنا"})
    runs->append({QString::fromUtf8(label), fonts.bold, 10});
  return input;
}
}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  PdfService service(nullptr, nullptr, nullptr);
  Fonts fonts;
  // The coroutine uses its captures through the lambda object, so the lambda is kept in a named
  // variable that is still alive while `waitFor` runs the task to its end.
  const auto loadFonts = [&]() -> QCoro::Task<> {
    fonts.bold = co_await service.getBoldFont();
    fonts.regular = co_await service.getRegularFont();
  };
  QCoro::waitFor(loadFonts());

  QList<Run> reportRuns;
  QList<Run> receiptRuns;
  // Called only for the runs it appends; the document it returns is dropped.
  a4Report(fonts, &reportRuns);
  receipt(fonts, &receiptRuns);

  const double report = medianMilliseconds(
      [&] {
        // Each pass builds its document anew, so building the blocks is part of the measured time.
        // The runs go to a throwaway list, which keeps `reportRuns` from growing with each pass.
        QList<Run> r;
        DocumentRenderer::render(a4Report(fonts, &r));
      },
      9);
  const double reportFloor = medianMilliseconds([&] { paintedAlone(reportRuns, QSizeF(595.28, 841.89), 160); }, 9);
  const double roll = medianMilliseconds(
      [&] {
        QList<Run> r;
        DocumentRenderer::render(receipt(fonts, &r));
      },
      31);
  // A limit of 1,000 texts a page keeps the 151 runs on one page, as on a roll.
  const double rollFloor = medianMilliseconds([&] { paintedAlone(receiptRuns, QSizeF(204.09, 1200), 1000); }, 31);
  std::printf("300-line A4 report: %.1f ms to bytes; painting its %lld text runs alone: %.1f ms; ratio %.2f\n", report,
              qsizetype(reportRuns.size()), reportFloor, report / reportFloor);
  std::printf("80 mm receipt of 30 lines: %.1f ms to bytes; painting its %lld text runs alone: %.1f ms; ratio %.2f\n",
              roll, qsizetype(receiptRuns.size()), rollFloor, roll / rollFloor);

  DocumentResources resources{.bold = fonts.bold, .regular = fonts.regular, .roll = fonts.regular};
  // The shop name and currency are filled in before the layout is given the resources, so it has
  // them from the start.
  resources.branding.shopName = QStringLiteral("سوبر ماركت النور");
  resources.currencySymbol = QStringLiteral("ج.م");
  const UnitFormatter units;
  const SaleDocumentLayout sales(resources, units);
  QList<Run> saleReceiptRuns;
  QList<Run> saleInvoiceRuns;
  // The sales are made once, outside the clock, unlike the two documents above, which are rebuilt
  // in each pass. Only laying out and rendering are timed here.
  const SaleDocumentInput shortSale = sale(30, fonts, &saleReceiptRuns);
  const SaleDocumentInput longSale = sale(300, fonts, &saleInvoiceRuns);
  const double saleReceipt = medianMilliseconds([&] { DocumentRenderer::render(sales.thermalReceipt(shortSale)); }, 31);
  const double saleReceiptFloor =
      medianMilliseconds([&] { paintedAlone(saleReceiptRuns, QSizeF(204.09, 1200), 1000); }, 31);
  const double saleInvoice = medianMilliseconds([&] { DocumentRenderer::render(sales.invoice(longSale)); }, 9);
  const double saleInvoiceFloor =
      medianMilliseconds([&] { paintedAlone(saleInvoiceRuns, QSizeF(595.28, 841.89), 160); }, 9);
  std::printf(
      "30-line thermal sale receipt: %.1f ms to bytes (limit 20); its %lld text runs alone: %.1f ms; "
      "ratio %.2f (limit 2)\n",
      saleReceipt, qsizetype(saleReceiptRuns.size()), saleReceiptFloor, saleReceipt / saleReceiptFloor);
  std::printf(
      "300-line A4 sale invoice: %.1f ms to bytes (limit 100); its %lld text runs alone: %.1f ms; "
      "ratio %.2f (limit 2)\n",
      saleInvoice, qsizetype(saleInvoiceRuns.size()), saleInvoiceFloor, saleInvoice / saleInvoiceFloor);
  return 0;
}
