#pragma once

#include <QString>
#include <optional>

#include "app_export.h"

// The text normaliser: every text placed in a document passes through it. Letters print as they are stored (a name
// is never turned into another word); only what no printer shows goes. Never empty: "---" stands for nothing.
APP_EXPORT QString fixArabic(const std::optional<QString>& text);
