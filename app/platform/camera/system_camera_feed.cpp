/*
 * Runs one camera at a time through a capture session whose frames go to a single sink, the
 * screen's or the feed's own. Starting picks the sink and then opens a camera; switching replaces
 * only the camera, so the sink and its frame connection carry on. Stopping undoes both and may be
 * repeated, as a start and the destructor each begin with it.
 */
#include "platform/camera/system_camera_feed.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

#include "core/logging.h"
#include "platform/camera_module.h"

struct SystemCameraFeed::Session {
  QMediaCaptureSession capture;
  std::unique_ptr<QCamera> camera;
  // Pictures go through the screen's preview when there is one, else through a sink of the feed's own.
  QVideoSink ownSink;
  // Weak, because a preview belongs to the screen and may be deleted first; stop then finds null
  // and skips the disconnect.
  QPointer<QVideoSink> sink;
};

SystemCameraFeed::SystemCameraFeed(QObject* parent) : CameraFeed(parent), m_session(std::make_unique<Session>()) {}

SystemCameraFeed::~SystemCameraFeed() {
  stop();
}

bool SystemCameraFeed::hasCamera() const {
  return !QMediaDevices::videoInputs().isEmpty();
}

void SystemCameraFeed::start(QObject* preview) {
  // Without this, a second start on the same sink would add another connection and deliver every
  // frame twice.
  stop();
  auto* sink = qobject_cast<QVideoSink*>(preview);
  m_session->sink = sink ? sink : &m_session->ownSink;
  m_session->capture.setVideoSink(m_session->sink);
  // The lambda holds its own copy of the frame, so the conversion to an image can wait until the
  // receiver calls it, on whichever thread that is.
  connect(m_session->sink, &QVideoSink::videoFrameChanged, this,
          [this](const QVideoFrame& frame) { emit frameArrived([frame] { return frame.toImage(); }); });
  open(m_index);
}

void SystemCameraFeed::open(int index) {
  const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
  if (cameras.isEmpty()) {
    emit failed(QStringLiteral("لا توجد كاميرا متصلة بهذا الجهاز"));
    return;
  }
  // Wraps past the last camera: with two cameras, index 2 opens camera 0. The index outlives stop,
  // so the next start reopens the camera used last.
  m_index = index % int(cameras.size());
  m_session->camera = std::make_unique<QCamera>(cameras[m_index]);
  connect(m_session->camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& reason) {
    qCWarning(lcUi).noquote() << "[SystemCameraFeed] The camera failed:" << reason;
    emit failed(QStringLiteral("تعذر تشغيل الكاميرا"));
  });
  m_session->capture.setCamera(m_session->camera.get());
  m_session->camera->start();
}

void SystemCameraFeed::stop() {
  if (m_session->sink) disconnect(m_session->sink, nullptr, this, nullptr);
  m_session->capture.setVideoSink(nullptr);
  // The session lets go of the camera before the camera is destroyed.
  m_session->capture.setCamera(nullptr);
  m_session->camera.reset();
  m_session->sink = nullptr;
}

void SystemCameraFeed::toggleTorch() {
  QCamera* camera = m_session->camera.get();
  if (!camera || !camera->isActive() || !camera->isTorchModeSupported(QCamera::TorchOn)) return;
  camera->setTorchMode(camera->torchMode() == QCamera::TorchOn ? QCamera::TorchOff : QCamera::TorchOn);
}

void SystemCameraFeed::switchCamera() {
  if (!m_session->camera || QMediaDevices::videoInputs().size() < 2) return;
  m_session->capture.setCamera(nullptr);
  m_session->camera.reset();
  open(m_index + 1);
}

CameraFeed* zelmoraCameraFeed(QObject* parent) {
  return new SystemCameraFeed(parent);
}
