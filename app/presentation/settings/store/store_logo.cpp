#include "presentation/settings/store/store_logo.h"

#include <QBuffer>

QByteArray StoreLogo::encode(const QImage& picture) {
  if (picture.isNull()) return {};
  QImage image = picture.width() > kMaxSide || picture.height() > kMaxSide
                     ? picture.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                     : picture;
  for (;;) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // A photograph's noise can keep a 512-pixel PNG over the cap: smaller until it fits.
    if (bytes.size() <= kMaxBytes || image.width() <= 16) return bytes;
    image = image.scaled(image.width() * 3 / 4, image.height() * 3 / 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
}
