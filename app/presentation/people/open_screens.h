#pragma once

#include "app_export.h"

// After a write to a person's account, the screens' controllers that exist reload what the write changed: the
// vault, the people lists, the dashboard, the point of sale's sales and products, the inventory. One never opened is
// not built for it.
APP_EXPORT void reloadOpenScreens();
