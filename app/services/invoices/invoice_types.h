#pragma once

#include <QString>

// The types an invoice writes under: the type of its stock movements, the reason of its stock deltas and the type of
// its payment rows.
namespace InvoiceType {
inline const QString kSale = QStringLiteral("sale");
inline const QString kSaleReturn = QStringLiteral("sale_return");
inline const QString kPurchase = QStringLiteral("purchase");
inline const QString kPurchaseReturn = QStringLiteral("purchase_return");
}  // namespace InvoiceType
