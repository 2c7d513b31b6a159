#include "platform/printer_access.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroSignal>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

#include "core/errors.h"
#include "core/logging.h"

namespace {
// Printers rasterise anyway; above this the page pictures only grow.
constexpr int kMaxPrintDpi = 300;

// Paints every page (or the range the dialog asked for) as a picture at the page's own size.
bool printPages(QPrinter& printer, const QByteArray& pdf) {
  QBuffer buffer;
  buffer.setData(pdf);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.load(&buffer);
  const int pages = document.pageCount();
  if (document.status() != QPdfDocument::Status::Ready || pages == 0) return false;

  const int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
  const int last = printer.toPage() > 0 ? std::min(printer.toPage(), pages) - 1 : pages - 1;
  printer.setFullPage(true);
  printer.setPageMargins(QMarginsF(), QPageLayout::Point);
  auto pageSize = [&](int page) {
    return QPageSize(document.pagePointSize(page), QPageSize::Point, QString(), QPageSize::ExactMatch);
  };
  printer.setPageSize(pageSize(first));
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const int dpi = std::min(printer.resolution(), kMaxPrintDpi);
  for (int page = first; page <= last; ++page) {
    if (page > first) {
      printer.setPageSize(pageSize(page));
      if (!printer.newPage()) return false;
    }
    const QSizeF points = document.pagePointSize(page);
    const QImage picture = document.render(page, (points * dpi / 72.0).toSize());
    painter.drawImage(QRectF(QPointF(0, 0), printer.pageLayout().fullRectPixels(printer.resolution()).size()), picture);
  }
  return painter.end() && printer.printerState() != QPrinter::Error;
}
}  // namespace

QStringList PrinterAccess::printerNames() const {
  return QPrinterInfo::availablePrinterNames();
}

bool PrinterAccess::printToPrinter(const QString& printerName, const QByteArray& pdf, const QString& jobName) {
  const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
  if (info.isNull()) return false;
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setDocName(jobName);
  const bool printed = printPages(printer, pdf);
  if (!printed)
    qCWarning(lcPrinting()).noquote() << "[PrinterAccess]"
                                      << "Printing to" << printerName << "failed";
  return printed;
}

QCoro::Task<bool> PrinterAccess::printWithDialog(QByteArray pdf, QString jobName) {
  // The system print dialog is a widget: the application runs as a QApplication.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw AppError(QStringLiteral("نافذة الطباعة غير متاحة"));
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setDocName(jobName);
  QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  const int result = co_await qCoro(dialog.data(), &QDialog::finished);
  if (result != QDialog::Accepted) co_return false;
  co_return printPages(*printer, pdf);
}
