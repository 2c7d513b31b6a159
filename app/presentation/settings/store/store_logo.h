#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "app_export.h"

// The store's logo as it travels: the picked picture scaled to fit a square (the desktop has no cropper) and
// re-encoded to PNG within a size cap, a local copy in the documents folder, and the object in the public "logos"
// bucket that the documents and the settings hub show.
class APP_EXPORT StoreLogo {
 public:
  static constexpr int kMaxSide = 512;
  static constexpr qsizetype kMaxBytes = 512 * 1024;
  static constexpr int kCacheControlSeconds = 31536000;  // a year: every upload has a new name
  static inline const QString kBucket = QStringLiteral("logos");

  // The picture no larger than kMaxSide on either side, as PNG of at most kMaxBytes; empty for a null picture.
  static QByteArray encode(const QImage& picture);
  static QString localFileName(qint64 epochMs) { return QStringLiteral("company_logo_%1.png").arg(epochMs); }
  // The bucket's policy lets an account write only objects named after it.
  static QString objectName(const QString& userId, qint64 epochMs) {
    return QStringLiteral("logo_%1_%2.png").arg(userId).arg(epochMs);
  }
  static bool isWebAddress(const QString& path) { return path.startsWith(QStringLiteral("http")); }
};
