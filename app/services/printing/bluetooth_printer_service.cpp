/*
 * Turns a receipt PDF into page images for a preview dialog and serves the print and share
 * requests that come back from it. printPdfAsImage renders the pages and gives the dialog's object
 * both the PDF and the images; that object later passes the PDF to printThermalPdf and the images
 * to shareImages. Failures of those two end in a log entry and snackbarRequested, not in an
 * exception. Both can outlive the service while suspended, so they look at a QPointer to it before
 * emitting.
 */
#include "services/printing/bluetooth_printer_service.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QVariantList>

#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/screen_presenter.h"
#include "platform/file_sharing.h"
#include "platform/printer_access.h"
#include "services/documents/blocks/document_settings.h"
#include "services/printing/receipt_preview.h"

namespace {
constexpr int kSuccessDurationMs = 2000;
constexpr int kErrorDurationMs = 4000;

// An AppError carries its text as a QString, taken as it is; any other exception offers only
// what(), whose bytes are read as UTF-8.
QString errorText(const std::exception& error) {
  if (const auto* app = dynamic_cast<const AppError*>(&error)) return app->message();
  return QString::fromUtf8(error.what());
}
}  // namespace

BluetoothPrinterService::BluetoothPrinterService(const DocumentSettingsSource* settings, PrinterAccess* printers,
                                                 FileSharing* sharing, ScreenPresenter* presenter, QObject* parent)
    : QObject(parent), m_settings(settings), m_printers(printers), m_sharing(sharing), m_presenter(presenter) {}

QList<QImage> BluetoothPrinterService::renderPages(const QByteArray& pdf, int dpi) {
  QBuffer buffer;
  buffer.setData(pdf);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.load(&buffer);
  QList<QImage> pages;
  if (document.status() != QPdfDocument::Status::Ready) return pages;
  for (int page = 0; page < document.pageCount(); ++page) {
    // PDF sizes are in points, 72 to the inch: at 180 dpi a page 144 points wide becomes 144 * 180
    // / 72 = 360 pixels.
    const QSize size = (document.pagePointSize(page) * dpi / 72.0).toSize();
    QImage image = document.render(page, size);
    // One page that fails discards those already rendered, so a receipt is never previewed with a
    // page missing.
    if (image.isNull()) return {};
    pages.append(std::move(image));
  }
  return pages;
}

QImage BluetoothPrinterService::addWhiteBackground(const QImage& page) {
  if (page.isNull()) {
    qCWarning(lcPrinting()).noquote() << "[BluetoothPrinterService]"
                                      << "Background flatten error: empty image";
    return page;
  }
  // RGB32 has no alpha channel and a new QImage is uninitialised, so the white fill must come
  // before the page is drawn: transparent parts then show white.
  QImage flat(page.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  QPainter painter(&flat);
  painter.drawImage(0, 0, page);
  painter.end();
  return flat;
}

QCoro::Task<bool> BluetoothPrinterService::printPdfAsImage(QByteArray pdf) {
  const QList<QImage> pages = renderPages(pdf);
  if (pages.isEmpty()) {
    qCWarning(lcPrinting()).noquote() << "[BluetoothPrinterService]"
                                      << "Virtual preview error: the document has no page that can be rendered";
    co_return false;
  }
  if (m_presenter) {
    auto* preview = new ReceiptPreview(this, pdf, pages);
    m_presenter->push(QStringLiteral("ReceiptPreviewDialog"),
                      {{QStringLiteral("preview"), QVariant::fromValue(preview)}});
  }
  co_return true;
}

QCoro::Task<bool> BluetoothPrinterService::printThermalPdf(QByteArray pdf) {
  QPointer<BluetoothPrinterService> self(this);
  try {
    // Without settings the name stays empty, and the receipt goes to the system dialog.
    const QString chosen = m_settings ? m_settings->documentSettings().selectedThermalPrinter : QString();
    // A chosen printer that is no longer among the system's printers is passed over in favour of
    // the dialog.
    if (!chosen.isEmpty() && m_printers->printerNames().contains(chosen)) {
      const bool printed = co_await m_printers->printToPrinter(chosen, pdf, kJobName);
      if (!self) co_return printed;
      // A false result falls through to the dialog, giving the user a second way to print; an
      // exception goes to the catch instead and opens no dialog.
      if (printed) {
        emit snackbarRequested(QStringLiteral("تمت الطباعة بنجاح"),
                               QStringLiteral("تم إرسال الفاتورة للطابعة: ") + chosen, false, kSuccessDurationMs);
        co_return true;
      }
    }
    co_return co_await m_printers->printWithDialog(pdf, kJobName);
  } catch (const std::exception& error) {
    if (!self) co_return false;
    qCWarning(lcPrinting()).noquote() << "[BluetoothPrinterService]"
                                      << "Error printing thermal receipt: " + errorText(error);
    emit snackbarRequested(QStringLiteral("خطأ في الطباعة"),
                           QStringLiteral("تعذر إرسال الفاتورة إلى الطابعة: ") + errorText(error), true,
                           kErrorDurationMs);
  }
  co_return false;
}

QCoro::Task<void> BluetoothPrinterService::shareImages(QList<QImage> pages) {
  QPointer<BluetoothPrinterService> self(this);
  QStringList files;
  try {
    const QDir temporary = QDir::temp();
    for (qsizetype i = 0; i < pages.size(); ++i) {
      // The page index keeps names apart when several pages are written within the same
      // millisecond.
      const QString name = QStringLiteral("thermal_receipt_%1_%2.png").arg(Clock::nowUtc().toMSecsSinceEpoch()).arg(i);
      const QString path = temporary.filePath(name);
      // One failed page stops the sharing of all of them; the files written before it are already
      // listed and still get removed at the end.
      if (!addWhiteBackground(pages[i]).save(path, "PNG"))
        throw AppError(QStringLiteral("تعذر كتابة الصورة %1").arg(name));
      files << path;
    }
    // The files must exist until sharing has finished, so their removal waits behind this
    // co_await. The list lives in the coroutine, so the removal also runs when the service is
    // gone.
    if (!files.isEmpty()) co_await m_sharing->shareFiles(files);
  } catch (const std::exception& error) {
    if (self) {
      qCWarning(lcPrinting()).noquote() << "[BluetoothPrinterService]"
                                        << "Error sharing thermal images: " + errorText(error);
      emit snackbarRequested(QStringLiteral("خطأ"), QStringLiteral("فشل مشاركة الصور: ") + errorText(error), true,
                             kErrorDurationMs);
    }
  }
  // The shared copies live where the user put them; the temporary ones go.
  for (const QString& file : files) QFile::remove(file);
}
