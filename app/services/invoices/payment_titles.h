#pragma once

#include <QString>
#include <QStringList>

// The titles of the vault rows that record an invoice's payment, followed by the invoice's number or id. New rows
// are written under kSaleInvoice and kPurchaseInvoice; the others are what the point of sale, the purchase sheet
// and older versions of the data wrote, which the readers still recognise.
namespace PaymentTitles {
inline const QString kSaleInvoice = QStringLiteral("فاتورة مبيعات ");
inline const QString kSaleInvoiceNumbered = QStringLiteral("فاتورة مبيعات #");
inline const QString kSaleOperation = QStringLiteral("عملية بيع ");
inline const QString kSaleOperationNumbered = QStringLiteral("عملية بيع #");
inline const QString kSaleBill = QStringLiteral("فاتورة بيع ");
inline const QString kSaleBillNumbered = QStringLiteral("فاتورة بيع #");

inline const QString kPurchaseInvoice = QStringLiteral("فاتورة شراء #");
inline const QString kPurchaseInvoiceUnnumbered = QStringLiteral("فاتورة شراء ");
inline const QString kPurchaseOperation = QStringLiteral("عملية شراء ");
inline const QString kPurchaseOperationNumbered = QStringLiteral("عملية شراء #");
}  // namespace PaymentTitles
