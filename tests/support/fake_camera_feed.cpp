/*
 * Feeds test pictures into the preview and the feed's listeners, and draws barcodes to use as such
 * pictures.
 */
#include "fake_camera_feed.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QVideoFrame>
#include <QVideoSink>
#include <cstring>

void FakeCameraFeed::show(const QImage& picture) {
  const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
  QVideoFrame frame(QVideoFrameFormat(rgba.size(), QVideoFrameFormat::Format_RGBA8888));
  frame.map(QVideoFrame::WriteOnly);
  // Copied row by row, since a mapped frame may pad its lines beyond width * 4 bytes.
  for (int y = 0; y < rgba.height(); ++y)
    std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), rgba.constScanLine(y), size_t(rgba.width()) * 4);
  frame.unmap();
  if (auto* sink = qobject_cast<QVideoSink*>(m_preview.data())) sink->setVideoFrame(frame);
  // Emitted with or without a preview sink; the callable holds its own copy of the picture.
  emit frameArrived([rgba] { return rgba; });
}

QImage barcodePicture(const QString& text, const QString& format, QSize size) {
  const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormatFromString(format.toStdString()))
                                    .setMargin(10)
                                    .encode(text.toStdWString(), size.width(), size.height() - 40);
  // The code is 40 shorter than the picture and drawn 20 down: at 480 x 240 it fills rows 20 to
  // 219.
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(Qt::white);
  for (int y = 0; y < bits.height(); ++y)
    for (int x = 0; x < bits.width(); ++x)
      if (bits.get(x, y)) picture.setPixel(x, y + 20, qRgb(0, 0, 0));
  return picture;
}
