#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "services/invoices/invoice_kind.h"

struct LocalStore;

// A new sale, quotation or purchase with everything the writing decided before the transaction: ids, number,
// warehouse, payment row, and the ids of the products a purchase may create.
template <typename Invoice>
struct NewInvoice {
  Invoice invoice;
  QList<typename InvoiceKind<Invoice>::Line> items;
  std::optional<VaultTransactionModel> payment;
  QString number;
  QList<QString> newProductIds;  // one per line; used by purchases only
};

// The whole new invoice as one transaction job: the invoice, then each line with the stock it takes or brings (a
// purchase line also updates or creates its product), then its payment. A quotation moves no stock.
template <typename Invoice>
void writeNewInvoice(LocalStore& store, const NewInvoice<Invoice>& invoice);
