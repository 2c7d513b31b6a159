#pragma once

#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "services/documents/blocks/document_resources.h"
#include "services/documents/layout/document.h"

// A cash-box row as its vouchers read it: the person's name when the row belongs to one, and the balance left after
// it as the row stored it, when the store prints balances (none: no balance line).
struct APP_EXPORT VoucherInput {
  VaultTransactionModel row;
  std::optional<QString> partyName;
  std::optional<double> remainingBalance;
  std::optional<QString> category;       // the expense's category, when the row is an expense
  std::optional<QString> invoiceNumber;  // the invoice the row pays, when the caller found it
};

// The vouchers of money received or paid: the roll voucher and the A5 voucher of a cash-box row, and the A5
// voucher of an expense. Layout only (texts from VoucherText).
class APP_EXPORT VoucherDocumentLayout {
 public:
  explicit VoucherDocumentLayout(DocumentResources resources) : m_resources(std::move(resources)) {}

  Document thermalVoucher(const VoucherInput& input) const;
  Document transactionReceipt(const VoucherInput& input) const;
  Document expenseReceipt(const ExpenseModel& expense) const;

 private:
  DocumentSection a5Section(const QString& title, const QString& subtitle, const QString& partyLabel,
                            const QString& partyName, const DateTime& date,
                            const std::optional<QString>& creatorName) const;
  // A label and its value, centred; a name keeps one line (smaller, then cut short) so the voucher keeps its page.
  BlockPtr detailRow(const QString& label, const QString& value, bool isName = false) const;
  BlockPtr amountBox(double amount, const QString& label) const;

  DocumentResources m_resources;
};
