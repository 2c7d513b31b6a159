/*
 * Looks the printing service up at each call and awaits its preview; an empty m_find counts as no
 * service.
 */
#include "services/printing/receipt_printer.h"

#include "core/errors.h"
#include "services/printing/bluetooth_printer_service.h"

QCoro::Task<> ReceiptPrinter::preview(QByteArray pdf) const {
  BluetoothPrinterService* printer = m_find ? m_find() : nullptr;
  if (!printer) throw AppError(QStringLiteral("لا توجد خدمة طباعة"));
  co_await printer->printPdfAsImage(std::move(pdf));
}
