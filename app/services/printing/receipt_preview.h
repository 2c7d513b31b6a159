#pragma once

#include <QtQml/qqmlregistration.h>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>

#include "app_export.h"

class BluetoothPrinterService;

// One open receipt preview: the PDF as given, its pages as pictures, the print and share actions of the dialog and
// the service's last message. It belongs to its dialog and goes with it.
class APP_EXPORT ReceiptPreview : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Opened by the receipt printing service")
  Q_PROPERTY(int pageCount READ pageCount CONSTANT)
  Q_PROPERTY(QString messageTitle READ messageTitle NOTIFY messageChanged)
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)
  Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY messageChanged)

 public:
  ReceiptPreview(BluetoothPrinterService* service, QByteArray pdf, QList<QImage> pages, QObject* parent = nullptr);

  int pageCount() const { return int(m_pages.size()); }
  const QList<QImage>& pages() const { return m_pages; }
  QString messageTitle() const { return m_messageTitle; }
  QString message() const { return m_message; }
  bool messageIsError() const { return m_messageIsError; }

  Q_INVOKABLE void print();
  Q_INVOKABLE void share();

 signals:
  void messageChanged();
  // The message is to stay on screen for this long.
  void messageShown(int durationMs);

 private:
  QPointer<BluetoothPrinterService> m_service;
  QByteArray m_pdf;
  QList<QImage> m_pages;
  QString m_messageTitle;
  QString m_message;
  bool m_messageIsError = false;
};
