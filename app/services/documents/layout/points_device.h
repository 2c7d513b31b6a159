#pragma once

#include "app_export.h"

class QPaintDevice;

// The device every document text is measured on: 72 dots per inch, so one unit is one point both when measuring and
// when painting into the PDF writer, on any thread.
APP_EXPORT QPaintDevice* pointsDevice();
