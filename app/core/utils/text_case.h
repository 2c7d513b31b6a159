#pragma once

#include <QString>

#include "app_export.h"

// Lower-casing for what is searched over a whole catalogue at each load: a text in which nothing has a case (Arabic
// letters and marks, digits, blanks, punctuation, lower-case Latin) is handed back as it is, shared, without the walk
// through the case tables that QString::toLower takes for each character; any other text is QString::toLower's.
namespace TextCase {

APP_EXPORT QString lower(const QString& text);

}  // namespace TextCase
