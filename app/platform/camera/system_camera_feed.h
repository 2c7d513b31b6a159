#pragma once

#include <memory>

#include "platform/camera_feed.h"

// The system's cameras through Qt Multimedia: the first one the system lists (on a phone the back camera), the
// torch off at start. Made by the camera's library (platform/camera_module.h).
class SystemCameraFeed : public CameraFeed {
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
