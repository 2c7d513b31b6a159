#pragma once

#include <QString>
#include <optional>

#include "app_export.h"

// The text normaliser: every text placed in a document passes through it. Never empty: "---" stands for nothing.
APP_EXPORT QString fixArabic(const std::optional<QString>& text);
// Its final-yeh rule alone: a yeh ending a word becomes an alef maksura.
APP_EXPORT QString cleanArabicPdfText(const QString& text);
