#pragma once

#include <QImage>
#include <QStringList>

#include "app_export.h"

// Reads the barcodes of every format the decoder knows (EAN, UPC, Code 128, QR, ...) anywhere in a picture; the
// texts of the readable ones, in the order found. A pure function, safe to call off the UI thread.
APP_EXPORT QStringList readBarcodes(const QImage& picture);
