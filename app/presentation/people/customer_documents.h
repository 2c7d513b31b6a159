#pragma once

#include <QCoroTask>
#include <QList>
#include <optional>
#include <utility>

#include "app_export.h"
#include "core/utils/period.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "services/rules/account_statement.h"

// Where a customer account hands what it prints besides its invoices (those go through SaleDocuments): the
// statement and the report of selected invoices open in the preview, a ledger row's voucher goes to the receipt
// printer's preview. Laid out by the document service once these reports exist; until then nothing is registered
// and the account says that printing is not available.
class APP_EXPORT CustomerDocuments {
 public:
  using InvoiceWithLines = std::pair<SaleModel, QList<SaleItemModel>>;

  virtual ~CustomerDocuments() = default;
  // The whole history when `period` is none.
  virtual QCoro::Task<> showStatement(PersonModel customer, std::optional<Period> period,
                                      AccountStatement statement) = 0;
  virtual QCoro::Task<> showSelectedInvoices(PersonModel customer, QList<InvoiceWithLines> invoices) = 0;
  // The row's voucher with the balance left after it (none: no balance printed).
  virtual QCoro::Task<> printVoucher(QString customerName, std::optional<double> remaining,
                                     VaultTransactionModel row) = 0;
};
