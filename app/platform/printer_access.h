#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

#include "app_export.h"

// The operating system's printers. A PDF is printed at its own page size, with no margins and no scaling, so a roll
// keeps its width and an A4 page its format; sending it never holds up the screens.
class APP_EXPORT PrinterAccess : public QObject {
  Q_OBJECT

 public:
  // An installed printer: its name (what printing is given) and its make and model, when the system knows it.
  struct InstalledPrinter {
    QString name;
    QString model;
  };

  using QObject::QObject;

  // The names of the installed printers, as the print service lists them.
  virtual QStringList printerNames() const;
  // The installed printers in the print service's order.
  virtual QList<InstalledPrinter> installedPrinters() const;
  // Prints to the named printer without a dialog, under the job name; false when printing failed.
  virtual QCoro::Task<bool> printToPrinter(QString printerName, QByteArray pdf, QString jobName);
  // Opens the system print dialog for the PDF; true when the user printed, false when cancelled or failed.
  virtual QCoro::Task<bool> printWithDialog(QByteArray pdf, QString jobName);
};
