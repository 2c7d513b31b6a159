#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

#include "app_export.h"

// One picture of a camera, turned into an image only when called: the reader calls it off the UI thread.
using CameraPicture = std::function<QImage()>;

// A camera's pictures for the barcode scanner: started when a scanner sheet shows and stopped when it closes. The
// program uses the system's cameras (SystemCameraFeed); tests put a feed of drawn pictures in its place.
class APP_EXPORT CameraFeed : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // False when the machine has no camera at all; the sheet then says so instead of showing a picture.
  virtual bool hasCamera() const = 0;
  // Starts the camera, showing its picture in `preview` (a QVideoSink, or none); every picture also comes as
  // frameArrived. A camera that cannot start reports failed.
  virtual void start(QObject* preview) = 0;
  virtual void stop() = 0;
  // Nothing happens while the camera is not running or has no torch.
  virtual void toggleTorch() = 0;
  // The next camera of the machine; nothing happens with a single one.
  virtual void switchCamera() = 0;

 signals:
  void frameArrived(const CameraPicture& picture);
  void failed(const QString& reason);
};
