#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QObject>

#include "app_export.h"

class DocumentSettingsSource;
class FileSharing;
class PrinterAccess;
class ScreenPresenter;

// The one road by which roll receipts reach the user: a preview of the receipt's pages as pictures, printing to the
// printer chosen in the settings (else through the system print dialog), and sharing the pictures. Despite its name
// it holds no Bluetooth code: every printer is reached through the operating system's print service. It keeps no
// state between calls, and no operation lets an error reach its caller.
class APP_EXPORT BluetoothPrinterService : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPreviewDpi = 180;
  static inline const QString kJobName = QStringLiteral("فاتورة حرارية");

  // `settings` may be null: no printer is chosen then.
  BluetoothPrinterService(const DocumentSettingsSource* settings, PrinterAccess* printers, FileSharing* sharing,
                          ScreenPresenter* presenter, QObject* parent = nullptr);

  // Renders the pages and opens the preview dialog; true once it is on screen, false (and nothing shown) when the
  // document has no page or cannot be rendered.
  QCoro::Task<bool> printPdfAsImage(QByteArray pdf);
  // True when the receipt went to the chosen printer or was printed from the system dialog.
  QCoro::Task<bool> printThermalPdf(QByteArray pdf);
  // Writes the pages as PNG files on white, hands them to the desktop's sharing and removes them afterwards.
  QCoro::Task<void> shareImages(QList<QImage> pages);

  // Every page at the given resolution, in page order; empty when the bytes are no readable PDF.
  static QList<QImage> renderPages(const QByteArray& pdf, int dpi = kPreviewDpi);
  static QImage addWhiteBackground(const QImage& page);

 signals:
  // A short message over the screen: green for success, red for an error.
  void snackbarRequested(const QString& title, const QString& message, bool isError, int durationMs);

 private:
  const DocumentSettingsSource* m_settings;
  PrinterAccess* m_printers;
  FileSharing* m_sharing;
  ScreenPresenter* m_presenter;
};
