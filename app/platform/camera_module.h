#pragma once

#include <QImage>
#include <QStringList>

#include "app_export.h"

class CameraFeed;
class QObject;

// The camera and the barcode reader are a library of their own (platform/camera/), loaded at the first scan: a start
// then loads neither Qt Multimedia nor the barcode decoder, nor the sound and codec libraries Qt Multimedia brings.
// It lies beside the program's library and exports these two functions by name.
extern "C" {
// A feed of the system's cameras, owned by `parent`.
Q_DECL_EXPORT CameraFeed* zelmoraCameraFeed(QObject* parent);
// The texts of the barcodes read in the picture, into *texts (readBarcodes).
Q_DECL_EXPORT void zelmoraReadBarcodes(const QImage& picture, QStringList* texts);
}

// Reads the barcodes of every format the decoder knows (EAN, UPC, Code 128, QR, ...) anywhere in a picture; the
// texts of the readable ones, in the order found. A pure function, safe to call off the UI thread. None when the
// camera's library is missing.
APP_EXPORT QStringList readBarcodes(const QImage& picture);

// The system's cameras for the barcode scanner (CameraFeed), owned by `parent`; none when the camera's library is
// missing, and the scanner then says there is no camera.
APP_EXPORT CameraFeed* systemCameraFeed(QObject* parent);
