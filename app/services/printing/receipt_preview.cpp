/*
 * Stands between the preview dialog and the printing service: taps start detached tasks on the
 * service, and their outcome returns through its snackbarRequested signal, not as a result.
 */
#include "services/printing/receipt_preview.h"

#include "core/detach.h"
#include "core/logging.h"
#include "services/printing/bluetooth_printer_service.h"

ReceiptPreview::ReceiptPreview(BluetoothPrinterService* service, QByteArray pdf, QList<QImage> pages, QObject* parent)
    : QObject(parent), m_service(service), m_pdf(std::move(pdf)), m_pages(std::move(pages)) {
  // Every open preview of this service receives each message. The fields are set before the
  // signals, so a handler of messageShown already reads the new text.
  connect(service, &BluetoothPrinterService::snackbarRequested, this,
          [this](const QString& title, const QString& message, bool isError, int durationMs) {
            m_messageTitle = title;
            m_message = message;
            m_messageIsError = isError;
            emit messageChanged();
            emit messageShown(durationMs);
          });
}

// Each tap starts its own print or share; the dialog stays open.
void ReceiptPreview::print() {
  // The QPointer turns null with the service, and a tap then does nothing.
  if (m_service) detach(m_service->printThermalPdf(m_pdf), lcPrinting(), QStringLiteral("Printing the receipt"));
}

void ReceiptPreview::share() {
  if (m_service) detach(m_service->shareImages(m_pages), lcPrinting(), QStringLiteral("Sharing the receipt"));
}
