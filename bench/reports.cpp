/*
 * Builds two synthetic reports in memory and measures how long each takes to become PDF bytes,
 * once through the report's layout and the document renderer and once through a bare painter. Each
 * builder fills the report's input and a plain text table side by side, so both ways draw the same
 * figures. Fonts and branding are loaded once before the clock starts, and both ways share them.
 * The limits are part of the printed text and nothing compares against them: the exit code is 0
 * however slow the run was.
 */
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>

#include "core/utils/formatters.h"
#include "services/documents/layout/document_renderer.h"
#include "services/documents/layout/points_device.h"
#include "services/documents/pdf_service.h"
#include "services/documents/reports/account_statement_report.h"
#include "services/documents/reports/item_movements_report.h"

// Time to bytes of a customer statement of 5,000 lines and of a 1,000-movement item report, against the limit of
// 1 s each and the floor: the same tables' cells shaped and painted with QPainter alone, with their grid lines, one
// page at a time (no layout engine, no header or footer).
namespace {
// Runs the work the given number of times and returns the middle time, so one slow run, such as
// the first, does not shift the figure. There must be at least one run. Five runs give the third
// smallest time; an even count would give the upper of the two middle ones.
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

// Each row lists its cells in the order of the headers, since the painter places a cell by its
// index alone.
struct Table {
  QStringList headers;
  QList<QStringList> rows;
};

// The floor: each cell shaped and drawn centred in equal columns, the grid drawn, a fixed number of rows a page.
QByteArray paintedAlone(const Table& table, const DocumentFont& bold, const DocumentFont& regular, int rowsPerPage) {
  QByteArray bytes;
  // The writer streams into this buffer and the buffer into the byte array, so both must outlive
  // the painting.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  // At 72 dots per inch one device unit is one point, so every coordinate below is in points.
  writer.setResolution(72);
  writer.setPageMargins(QMarginsF());
  writer.setPageSize(QPageSize(QSizeF(595.28, 841.89), QPageSize::Point, QString(), QPageSize::ExactMatch));
  QPainter painter(&writer);
  const qreal left = 16;
  const qreal width = 595.28 - 32;
  // The division needs at least one header. Both tables have five, which makes a column 563.28 / 5
  // = 112.656 points wide.
  const qreal column = width / table.headers.size();
  const qreal rowHeight = 24;
  auto paintRow = [&](const QStringList& cells, const DocumentFont& font, qreal y) {
    for (qsizetype c = 0; c < cells.size(); ++c) {
      QTextLayout layout(cells[c], font.font(9), pointsDevice());
      layout.beginLayout();
      QTextLine line = layout.createLine();
      // Leaves 10 points of the column free. A single line is created for the cell, so text that
      // does not fit on it is not drawn.
      line.setLineWidth(column - 10);
      layout.endLayout();
      layout.draw(&painter, QPointF(left + c * column + (column - line.naturalTextWidth()) / 2, y + 5));
      // A cell draws its left edge and the row its bottom edge, so the lines between neighbours
      // are drawn once.
      painter.drawLine(QPointF(left + c * column, y), QPointF(left + c * column, y + rowHeight));
    }
    painter.drawLine(QPointF(left, y + rowHeight), QPointF(left + width, y + rowHeight));
  };
  qsizetype row = 0;
  // The row index carries on across pages while the inner loop counts the rows of one page, so
  // rowsPerPage must be positive or the loop would never end. With 27 a page, 5,000 rows take 186
  // pages, the last holding 5.
  while (row < table.rows.size()) {
    if (row > 0) writer.newPage();
    qreal y = 120;
    paintRow(table.headers, bold, y);
    // The height grows before each row is painted, so the first row lies at 144, just under the
    // header. The 27th lies at 768 and ends at 792, inside the page height of 841.89.
    for (int n = 0; n < rowsPerPage && row < table.rows.size(); ++n, ++row) paintRow(table.rows[row], regular, y += 24);
  }
  // Ending the painter completes the PDF, so it has to come before the bytes are returned.
  painter.end();
  return bytes;
}

StatementReportInput statement(Table* table) {
  QList<StatementItemModel> items;
  const QDateTime start(QDate(2020, 1, 1), QTime(9, 0));
  for (int i = 0; i < 5000; ++i) {
    // Lines are 7 hours apart, so 5,000 of them span nearly four years.
    const DateTime date = DateTime::fromQDateTime(start.addSecs(qint64(i) * 3600 * 7));
    // Every third line, beginning with the first, takes 420 off; the others add 150 to 189. The
    // first three changes are -420, 151 and 152.
    const double change = i % 3 ? 150.0 + i % 40 : -420.0;
    items << *AccountStatements::line(date, QStringLiteral("فاتورة مبيعات رقم %1").arg(i + 1), StatementKinds::kInvoice,
                                      change);
  }
  const AccountStatement built = AccountStatements::build(500, items, {}, std::nullopt);
  table->headers = {"التاريخ", "البيان", "عليه (مدين)", "له (دائن)", "الرصيد"};
  // The balance starts from the built statement's opening and follows its items, not the list
  // passed in, so the table matches what the report is given.
  double running = built.opening;
  for (const StatementItemModel& item : built.items) {
    running += item.change();
    table->rows << QStringList{SmartFormatter::formatDate(item.date), item.description,
                               SmartFormatter::format(item.credit), SmartFormatter::format(item.debit),
                               SmartFormatter::format(running)};
  }
  PersonModel customer;
  customer.name = QStringLiteral("أحمد علي");
  return {.person = customer, .statement = built};
}

MovementsReportInput movements(Table* table) {
  MovementsReportInput input;
  input.product.name = QStringLiteral("شاي العروسة 250 جم");
  const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
  double balance = 0;
  table->headers = {"الرصيد", "السعر", "الكمية", "الحركة", "التاريخ"};
  for (int i = 0; i < 1000; ++i) {
    ItemMovementModel movement;
    movement.id = QStringLiteral("m%1").arg(i);
    // Each group of five is one purchase of 6 and four sales of 1, a net gain of 2. The balance
    // goes 6, 5, 4, 3, 2, then 8, so it never drops below 2 and ends at 400.
    movement.type = i % 5 ? QStringLiteral("sale") : QStringLiteral("purchase");
    movement.quantity = i % 5 ? -1 : 6;
    movement.price = 12.5;
    movement.date = DateTime::fromQDateTime(start.addSecs(qint64(i) * 3600));
    balance += movement.quantity;
    input.movements << movement;
    // Balances are looked up by movement id, so the ids must be unique.
    input.balances.insert(*movement.id, balance);
    // The price cell is a literal and has to change together with the movement's price above.
    table->rows << QStringList{
        SmartFormatter::formatFixed(balance, 1), "12.5", ItemMovementsReport::signedQuantity(movement.quantity),
        ItemMovementsReport::movementKind(movement.type), SmartFormatter::formatDateTime(movement.date)};
  }
  return input;
}
}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  PdfService service(nullptr, nullptr, nullptr);
  DocumentResources resources;
  const auto load = [&]() -> QCoro::Task<> { resources = co_await service.loadResources(); };
  // Blocks until the coroutine has filled the resources, which keeps loading out of all the
  // timings.
  QCoro::waitFor(load());
  resources.branding.shopName = QStringLiteral("سوبر ماركت النور");

  Table statementTable;
  Table movementsTable;
  const StatementReportInput ledger = statement(&statementTable);
  const MovementsReportInput product = movements(&movementsTable);

  // The timed work covers both the layout and the rendering, and the result is thrown away.
  const double statementMs =
      medianMilliseconds([&] { DocumentRenderer::render(AccountStatementReport::layOut(resources, ledger)); }, 5);
  const double statementFloor =
      medianMilliseconds([&] { paintedAlone(statementTable, resources.bold, resources.regular, 27); }, 5);
  const double movementsMs =
      medianMilliseconds([&] { DocumentRenderer::render(ItemMovementsReport::layOut(resources, product)); }, 5);
  const double movementsFloor =
      medianMilliseconds([&] { paintedAlone(movementsTable, resources.bold, resources.regular, 27); }, 5);
  std::printf(
      "customer statement of 5,000 lines: %.1f ms to bytes (limit 1000); the same table painted alone: %.1f ms; "
      "ratio %.2f (limit 2)\n",
      statementMs, statementFloor, statementMs / statementFloor);
  std::printf(
      "item report of 1,000 movements: %.1f ms to bytes (limit 1000); the same table painted alone: %.1f ms; "
      "ratio %.2f (limit 2)\n",
      movementsMs, movementsFloor, movementsMs / movementsFloor);
  return 0;
}
