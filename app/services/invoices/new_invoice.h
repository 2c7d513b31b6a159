#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "services/invoices/invoice_kind.h"
#include "services/invoices/stock_limit.h"

struct LocalStore;

// A new sale, quotation or purchase with everything the writing decided before the transaction: ids, prefix,
// warehouse, payment row, and the ids of the products a purchase may create.
template <typename Invoice>
struct NewInvoice {
  Invoice invoice;
  QList<typename InvoiceKind<Invoice>::Line> items;
  std::optional<VaultTransactionModel> payment;
  QList<QString> newProductIds;         // one per line; used by purchases only
  StockLimit limit = StockLimit::None;  // used by sales only
};

// Gives a sale without a serial the next one of its prefix and quotation flag, read from the store in the job that
// writes the sale.
APP_EXPORT void numberSale(LocalStore& store, SaleModel& sale);

// The whole new invoice as one transaction job: its serial when it is numbered and has none (read and taken in the
// same job, so no other invoice can take it meanwhile), a sale's check of its warehouse's stock when it is limited
// (StockLimits::refuseShortage, before anything is written), the invoice, then each line with the stock it takes or
// brings (a purchase line also updates or creates its product), then its payment. A quotation moves no stock.
// Returns the invoice as written. Exported for the store generator of the tests and benchmarks, which writes months
// of trade through the same job.
template <typename Invoice>
APP_EXPORT typename InvoiceKind<Invoice>::Written writeNewInvoice(LocalStore& store, NewInvoice<Invoice> invoice);
