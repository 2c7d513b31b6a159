#pragma once

#include <QString>

#include "app_export.h"

// Whether a stock movement's notes name the invoice `reference` (its display number or its id): right after "#",
// "Sale " or "Purchase ", and not followed by more of a number or id, so that 1 is not found in #21, #12 or #A-1,
// nor A-1 in #A-12.
APP_EXPORT bool movementNotesReferTo(const QString& notes, const QString& reference);
