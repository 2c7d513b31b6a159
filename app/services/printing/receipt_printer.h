#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <functional>

#include "app_export.h"

class BluetoothPrinterService;

// The receipt printing service as the document hand-offs reach it: looked up when a receipt is printed, since the
// service is registered only once start-up has prepared the printer.
class APP_EXPORT ReceiptPrinter {
 public:
  explicit ReceiptPrinter(std::function<BluetoothPrinterService*()> find) : m_find(std::move(find)) {}

  // Opens the roll receipt's preview; without the service, refuses with "لا توجد خدمة طباعة".
  QCoro::Task<> preview(QByteArray pdf) const;

 private:
  std::function<BluetoothPrinterService*()> m_find;
};
