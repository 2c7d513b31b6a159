#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include "app_export.h"

// The operating system's printers. A PDF is printed at its own page size, with no margins and no scaling, so a roll
// keeps its width and an A4 page its format; sending it never holds up the screens.
class APP_EXPORT PrinterAccess : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The names of the installed printers, as the print service lists them.
  virtual QStringList printerNames() const;
  // Prints to the named printer without a dialog, under the job name; false when printing failed.
  virtual QCoro::Task<bool> printToPrinter(QString printerName, QByteArray pdf, QString jobName);
  // Opens the system print dialog for the PDF; true when the user printed, false when cancelled or failed.
  virtual QCoro::Task<bool> printWithDialog(QByteArray pdf, QString jobName);
};
