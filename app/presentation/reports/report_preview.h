#pragma once

#include <QtQml/qqmlregistration.h>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

class FileSharing;
class PrinterAccess;

// What the report preview screen shows and does: the finished PDF exactly as saved, printed through the system print
// dialog under its title and shared as a file named after it (documentFileName). The viewer reads a temporary copy,
// removed with the screen.
class ReportPreview : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QByteArray pdfBytes READ pdfBytes WRITE setPdfBytes NOTIFY pdfBytesChanged)
  Q_PROPERTY(QString title MEMBER m_title NOTIFY titleChanged)
  Q_PROPERTY(QUrl source READ source NOTIFY pdfBytesChanged)

 public:
  // As QML makes it: the registered printer access and file sharing.
  explicit ReportPreview(QObject* parent = nullptr);
  ReportPreview(PrinterAccess* printers, FileSharing* sharing, QObject* parent = nullptr);
  ~ReportPreview() override;

  QByteArray pdfBytes() const { return m_pdf; }
  void setPdfBytes(const QByteArray& pdf);
  QUrl source() const { return m_source; }

  Q_INVOKABLE void print();
  Q_INVOKABLE void share();

 signals:
  void pdfBytesChanged();
  void titleChanged();

 private:
  QPointer<PrinterAccess> m_printers;
  QPointer<FileSharing> m_sharing;
  QByteArray m_pdf;
  QString m_title;
  QUrl m_source;
  std::unique_ptr<QTemporaryDir> m_folder;
};
