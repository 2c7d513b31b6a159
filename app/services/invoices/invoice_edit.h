#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "services/invoices/invoice_kind.h"
#include "services/invoices/stock_limit.h"

struct LocalStore;

// A stored invoice and the form it is edited into, with what the editing decided before the transaction.
template <typename Invoice>
struct InvoiceEdit {
  Invoice invoice;
  Invoice stored;
  QList<typename InvoiceKind<Invoice>::Line> items;
  std::optional<VaultTransactionModel> payment;
  std::optional<QString> storedWarehouse;  // where the stored invoice's stock went
  QString number;
  StockLimit limit = StockLimit::None;  // used by sales only
};

// The whole edit as one transaction job: the stored invoice taken back (its movements, the stock of its lines, the
// lines and its payment rows) and the edited one written in its place. A limited sale's stock is checked between the
// two, in the edited sale's warehouse (StockLimits::refuseShortage).
template <typename Invoice>
void writeInvoiceEdit(LocalStore& store, const InvoiceEdit<Invoice>& edit);
