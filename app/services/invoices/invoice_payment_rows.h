#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "app_export.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_model.h"

// Finds the vault rows that record the payment of given invoices, by the titles and notes that the point of sale,
// the purchase sheet and older versions of the data wrote into them: a "sale" row names its sale's number or id,
// a "purchase" row its purchase's reference, id or the start of the id, and either may carry the invoice id in its
// notes (alone, or after the payment method and " - ").
class APP_EXPORT InvoicePaymentRows {
 public:
  static InvoicePaymentRows ofSales(const QList<SaleModel>& sales);
  static InvoicePaymentRows ofPurchases(const QList<PurchaseModel>& purchases);

  // The index, in the list given, of the invoice whose payment the row records; -1 for none.
  qsizetype invoiceOf(const VaultTransactionModel& row) const;

 private:
  QString m_type;  // "sale" or "purchase": the only rows that can be payment rows
  QHash<QString, qsizetype> m_titles;
  // A sale row's title may go on after its number, with a blank and the payment method in brackets.
  QHash<QString, qsizetype> m_numbers;
  QHash<QString, qsizetype> m_ids;
};
