#pragma once

#include <memory>

#include "app_export.h"
#include "platform/camera_feed.h"

// The system's cameras through Qt Multimedia: the first one the system lists (on a phone the back camera), the
// torch off at start. Only its source file sees Qt Multimedia.
class APP_EXPORT SystemCameraFeed : public CameraFeed {
  Q_OBJECT

 public:
  explicit SystemCameraFeed(QObject* parent = nullptr);
  ~SystemCameraFeed() override;

  bool hasCamera() const override;
  void start(QObject* preview) override;
  void stop() override;
  void toggleTorch() override;
  void switchCamera() override;

 private:
  struct Session;
  void open(int index);

  std::unique_ptr<Session> m_session;
  int m_index = 0;
};
