#include "platform/printer_access.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroSignal>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

#include "core/errors.h"
#include "core/logging.h"

#ifndef Q_OS_WIN
#include <cups/cups.h>

#include "core/worker_task.h"
#include "platform/system_library.h"
#endif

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

#ifndef Q_OS_WIN
// What the print queue is asked for besides the document.
struct QueueJob {
  QByteArray printer;
  QByteArray title;
  QByteArray pdf;
  int copies = 1;
  int fromPage = 0;  // 0: every page
  int toPage = 0;
};

// The paper of the document's first page: a standard size by its name, any other (a roll) by its size in points.
QByteArray mediaOf(const QByteArray& pdf) {
  QBuffer buffer;
  buffer.setData(pdf);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.load(&buffer);
  if (document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0) return {};
  const QSizeF points = document.pagePointSize(0);
  const QPageSize standard(points, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
  if (standard.id() != QPageSize::Custom) return standard.key().toLatin1();
  return "Custom." + QByteArray::number(points.width(), 'f', 2) + 'x' + QByteArray::number(points.height(), 'f', 2);
}

// The print queue's functions: CUPS is loaded with the first job sent, not with the program.
struct QueueCalls {
  SystemLibrary library{"cups", 2, lcPrinting()};
  decltype(&cupsAddOption) addOption = library.function<decltype(&cupsAddOption)>("cupsAddOption");
  decltype(&cupsFreeOptions) freeOptions = library.function<decltype(&cupsFreeOptions)>("cupsFreeOptions");
  decltype(&cupsCreateJob) createJob = library.function<decltype(&cupsCreateJob)>("cupsCreateJob");
  decltype(&cupsStartDocument) startDocument = library.function<decltype(&cupsStartDocument)>("cupsStartDocument");
  decltype(&cupsWriteRequestData) writeRequestData =
      library.function<decltype(&cupsWriteRequestData)>("cupsWriteRequestData");
  decltype(&cupsFinishDocument) finishDocument = library.function<decltype(&cupsFinishDocument)>("cupsFinishDocument");
  decltype(&cupsCancelJob2) cancelJob = library.function<decltype(&cupsCancelJob2)>("cupsCancelJob2");
  decltype(&cupsLastErrorString) lastErrorString =
      library.function<decltype(&cupsLastErrorString)>("cupsLastErrorString");
};

// Hands the PDF to CUPS as the job's one document; its filters keep the vector pages. Blocks until the queue has
// taken the document (not until it is printed), so it runs on a worker.
bool sendToQueue(const QueueJob& job) {
  const QueueCalls* cups = loadedOnce<QueueCalls>();
  if (!cups) return false;
  const QByteArray media = mediaOf(job.pdf);
  if (media.isEmpty()) return false;
  cups_option_t* options = nullptr;
  int count = cups->addOption("media", media.constData(), 0, &options);
  count = cups->addOption("copies", QByteArray::number(job.copies).constData(), count, &options);
  if (job.fromPage > 0) {
    const QByteArray range = QByteArray::number(job.fromPage) + '-' + QByteArray::number(job.toPage);
    count = cups->addOption("page-ranges", range.constData(), count, &options);
  }
  const int id = cups->createJob(CUPS_HTTP_DEFAULT, job.printer.constData(), job.title.constData(), count, options);
  cups->freeOptions(count, options);
  bool sent = false;
  if (id > 0 && cups->startDocument(CUPS_HTTP_DEFAULT, job.printer.constData(), id, job.title.constData(),
                                    CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE) {
    const bool written =
        cups->writeRequestData(CUPS_HTTP_DEFAULT, job.pdf.constData(), size_t(job.pdf.size())) == HTTP_STATUS_CONTINUE;
    sent = cups->finishDocument(CUPS_HTTP_DEFAULT, job.printer.constData()) == IPP_STATUS_OK && written;
  }
  if (sent) return true;
  qCWarning(lcPrinting()).noquote() << "[PrinterAccess]"
                                    << "The print queue refused the job:" << QString::fromUtf8(cups->lastErrorString());
  // A job left without its document would wait in the queue.
  if (id > 0) cups->cancelJob(CUPS_HTTP_DEFAULT, job.printer.constData(), id, 0);
  return false;
}

// GCC 12: a plain function, not a coroutine.
QCoro::Task<bool> sendToQueueOnWorker(QueueJob job) {
  return runOnWorker([job = std::move(job)] { return sendToQueue(job); });
}
#endif

// Prints the PDF on the printer as set up (by the dialog or for a named printer). CUPS takes the file itself, on a
// worker; Windows, and a print to a file chosen in the dialog, get the pages painted as pictures.
QCoro::Task<bool> printOnSystem(std::shared_ptr<QPrinter> printer, QByteArray pdf) {
#ifdef Q_OS_WIN
  co_return printPages(*printer, pdf);
#else
  if (printer->outputFormat() != QPrinter::NativeFormat) co_return printPages(*printer, pdf);
  const QueueJob job{printer->printerName().toUtf8(),
                     printer->docName().toUtf8(),
                     pdf,
                     printer->copyCount(),
                     printer->fromPage(),
                     printer->toPage()};
  co_return co_await sendToQueueOnWorker(job);
#endif
}
}  // namespace

QStringList PrinterAccess::printerNames() const {
  return QPrinterInfo::availablePrinterNames();
}

QList<PrinterAccess::InstalledPrinter> PrinterAccess::installedPrinters() const {
  QList<InstalledPrinter> printers;
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
    printers << InstalledPrinter{info.printerName(), info.makeAndModel().trimmed()};
  return printers;
}

QCoro::Task<bool> PrinterAccess::printToPrinter(QString printerName, QByteArray pdf, QString jobName) {
  const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
  if (info.isNull()) co_return false;
  auto printer = std::make_shared<QPrinter>(info, QPrinter::HighResolution);
  printer->setDocName(jobName);
  const bool printed = co_await printOnSystem(printer, pdf);
  if (!printed)
    qCWarning(lcPrinting()).noquote() << "[PrinterAccess]"
                                      << "Printing to" << printerName << "failed";
  co_return printed;
}

QCoro::Task<bool> PrinterAccess::printWithDialog(QByteArray pdf, QString jobName) {
  // The system print dialog is a widget: the application runs as a QApplication.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw AppError(QStringLiteral("نافذة الطباعة غير متاحة"));
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setDocName(jobName);
  // The dialog is the coroutine's own: one that deletes itself on closing drops the queued answer this waits for.
  const auto dialog = std::make_unique<QPrintDialog>(printer.get());
  dialog->open();
  const int result = co_await qCoro(dialog.get(), &QDialog::finished);
  if (result != QDialog::Accepted) co_return false;
  co_return co_await printOnSystem(printer, pdf);
}
