#pragma once

#include <QImage>
#include <QPointer>

#include "platform/camera_feed.h"

// A camera in place of the system's: the test hands it pictures, which show in the sheet's preview and come as
// the feed's pictures, as a camera's would. `camera` false plays a machine without one.
class FakeCameraFeed : public CameraFeed {
 public:
  bool camera = true;
  int starts = 0;
  int stops = 0;
  int torchToggles = 0;

  bool hasCamera() const override { return camera; }
  void start(QObject* preview) override {
    ++starts;
    m_preview = preview;
  }
  void stop() override { ++stops; }
  void toggleTorch() override { ++torchToggles; }
  void switchCamera() override {}

  void show(const QImage& picture);

 private:
  QPointer<QObject> m_preview;
};

// A barcode as a printed label shows it: black bars on white with a quiet margin, `format` one of zxing-cpp's names
// ("EAN-13", "Code128", "QRCode", ...).
QImage barcodePicture(const QString& text, const QString& format, QSize size = {480, 240});
