#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "services/invoices/invoice_kind.h"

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
};

// The whole edit as one transaction job: the stored invoice taken back (its movements, the stock of its lines, the
// lines and its payment rows) and the edited one written in its place.
template <typename Invoice>
void writeInvoiceEdit(LocalStore& store, const InvoiceEdit<Invoice>& edit);
