#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

#include "app_export.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_model.h"

// Finds the vault rows that record the payment of given invoices. A row written now names its invoice's id in
// `invoice_id`, which decides alone. Older rows are known by the titles and notes that the point of sale, the
// purchase sheet and older versions of the data wrote into them: a "sale" row names its sale's number or id, a
// "purchase" row its purchase's reference, id or the start of the id, and either may carry the invoice id in its
// notes (alone, or after the payment method and " - "). The id in the notes is the surer sign: a row that names an
// invoice there belongs to that invoice, whatever its title's number, which several invoices may share (a quotation
// and a sale, or two devices without a prefix); a row known by its title alone must also be of the invoice's own
// person.
class APP_EXPORT InvoicePaymentRows {
 public:
  // Whether an id names an invoice of the kind, given or not; such a row is never taken by its title.
  using InvoiceExists = std::function<bool(const QString& id)>;

  static InvoicePaymentRows ofSales(const QList<SaleModel>& sales, InvoiceExists exists = {});
  static InvoicePaymentRows ofPurchases(const QList<PurchaseModel>& purchases, InvoiceExists exists = {});

  // The index, in the list given, of the invoice whose payment the row records; -1 for none.
  qsizetype invoiceOf(const VaultTransactionModel& row) const;

 private:
  // The invoice the row's notes name among those given: -1 for none.
  qsizetype invoiceOfNotes(const VaultTransactionModel& row) const;
  bool notesNameAnotherInvoice(const VaultTransactionModel& row) const;
  QStringList notedIds(const VaultTransactionModel& row) const;

  QString m_type;  // "sale" or "purchase": the only rows that can be payment rows
  InvoiceExists m_exists;
  QHash<QString, qsizetype> m_titles;
  // A sale row's title may go on after its number, with a blank and the payment method in brackets.
  QHash<QString, qsizetype> m_numbers;
  QHash<QString, qsizetype> m_ids;
  QList<QString> m_persons;  // per invoice; empty for none
};
