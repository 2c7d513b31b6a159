/*
 * Reads barcodes from camera pictures on a worker thread and reports the first code found. Each
 * frame goes to read, which starts a reading unless one is running; the future watcher then calls
 * takeReading, which either reports a code and ends the scanning or leaves the next frame to try.
 */
#include "presentation/widgets/tools/barcode_scanner_state.h"

#include <QtConcurrent>

#include "platform/camera_feed.h"
#include "platform/camera_module.h"

BarcodeScannerState::BarcodeScannerState(CameraFeed* feed, QObject* parent) : QObject(parent), m_feed(feed) {
  if (!m_feed || !m_feed->hasCamera()) {
    m_failure = kNoCamera;
    return;
  }
  connect(m_feed, &CameraFeed::frameArrived, this, &BarcodeScannerState::read);
  connect(m_feed, &CameraFeed::failed, this, &BarcodeScannerState::fail);
  connect(&m_reading, &QFutureWatcher<QStringList>::finished, this, &BarcodeScannerState::takeReading);
}

BarcodeScannerState::~BarcodeScannerState() {
  // Without a camera nothing was started, so there is nothing to stop; after any other failure the
  // feed is still stopped.
  if (m_feed && m_failure != kNoCamera) m_feed->stop();
}

void BarcodeScannerState::start(QObject* preview) {
  if (m_feed && m_failure.isEmpty()) m_feed->start(preview);
}

void BarcodeScannerState::toggleTorch() {
  if (m_feed && m_failure.isEmpty()) m_feed->toggleTorch();
}

void BarcodeScannerState::switchCamera() {
  if (m_feed && m_failure.isEmpty()) m_feed->switchCamera();
}

void BarcodeScannerState::read(const CameraPicture& picture) {
  if (m_hasScanned || m_reading.isRunning() || !picture) return;
  // The picture is converted and read on a worker thread.
  m_reading.setFuture(QtConcurrent::run([picture] { return readBarcodes(picture()); }));
}

void BarcodeScannerState::takeReading() {
  const QStringList codes = m_reading.result();
  // A picture without a code changes nothing, so the next frame starts a new reading.
  if (m_hasScanned || codes.isEmpty()) return;
  m_hasScanned = true;
  emit scanned(codes.first());
}

void BarcodeScannerState::fail(const QString& reason) {
  m_failure = reason;
  emit failureChanged();
}
