#pragma once

#include <QString>
#include <QStringList>

#include "app_export.h"

// What stands right before an invoice's number or id in the notes of its stock movements: "#" for any invoice, the
// kind word and "#" ("مبيعات #", "مشتريات #") for a sale's or a purchase's number, "Sale " or "Purchase " before an
// id in older notes.
namespace MovementMarkers {
inline const QString kSaleNumber = QStringLiteral("مبيعات #");
inline const QString kPurchaseNumber = QStringLiteral("مشتريات #");
inline const QStringList kAny{QStringLiteral("#"), QStringLiteral("Sale "), QStringLiteral("Purchase ")};
}  // namespace MovementMarkers

// Whether a stock movement's notes name the invoice `reference` (its display number or its id): right after one of
// `markers`, and not followed by more of a number or id, so that 1 is not found in #21, #12 or #A-1, nor A-1 in
// #A-12.
APP_EXPORT bool movementNotesReferTo(const QString& notes, const QString& reference,
                                     const QStringList& markers = MovementMarkers::kAny);
