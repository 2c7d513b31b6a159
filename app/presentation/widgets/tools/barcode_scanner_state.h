#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "app_export.h"
#include "platform/camera_feed.h"

class Navigator;

// The barcode scanner sheet, shared by every screen that takes a code from the camera (the point of sale, the
// inventory, purchases, quotations). A caller needs one line:
//
//   const QString code = co_await BarcodeScannerState::scan(navigator);  // empty: closed without a code
//
// The sheet shows the camera's picture, reads the barcodes of each picture off the UI thread (one picture at a
// time; pictures that come while one is read are skipped) and closes with the first code read; pictures after it
// are ignored. Without a camera (none on the machine, or no CameraFeed registered) it says so and gives nothing
// until it is closed.
class APP_EXPORT BarcodeScannerState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Opened by BarcodeScannerState::scan")
  Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)

 public:
  static inline const QString kNoCamera = QStringLiteral("لا توجد كاميرا متصلة بهذا الجهاز");

  // Opens the sheet with the registered camera feed; the code read, or an empty text.
  static QCoro::Task<QString> scan(Navigator* navigator);

  explicit BarcodeScannerState(CameraFeed* feed, QObject* parent = nullptr);
  // Closing the sheet stops the camera.
  ~BarcodeScannerState() override;

  // Why no picture shows; empty while the camera works.
  QString failure() const { return m_failure; }
  bool hasScanned() const { return m_hasScanned; }
  // A picture is being read; pictures that come meanwhile are skipped.
  bool isReading() const { return m_reading.isRunning(); }

  // The sheet's camera view is ready: the camera starts and shows its picture in `preview` (the view's QVideoSink).
  Q_INVOKABLE void start(QObject* preview);
  Q_INVOKABLE void toggleTorch();
  Q_INVOKABLE void switchCamera();

 signals:
  void failureChanged();
  // The first code read; the sheet closes with it.
  void scanned(const QString& code);

 private:
  void read(const CameraPicture& picture);
  void takeReading();
  void fail(const QString& reason);

  QPointer<CameraFeed> m_feed;
  QFutureWatcher<QStringList> m_reading;
  QString m_failure;
  bool m_hasScanned = false;
};
