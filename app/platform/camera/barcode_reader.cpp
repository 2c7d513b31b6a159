/*
 * Converts a picture to 8-bit grey, lets ZXing search its pixels and appends the valid, non-empty
 * texts to the caller's list; a null picture adds nothing.
 */
#include <ZXing/ReadBarcode.h>

#include "platform/camera_module.h"

void zelmoraReadBarcodes(const QImage& picture, QStringList* texts) {
  if (picture.isNull()) return;
  const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  // The view only points into grey, which must outlive the read. The row stride is passed because
  // rows can be padded: 101 pixels may take 104 bytes.
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                              int(grey.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints))
    if (result.isValid() && !result.text().empty()) *texts << QString::fromStdString(result.text());
}
