#pragma once

#include <QList>
#include <QString>

#include "app_export.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/sale_model.h"
#include "services/rules/account_statement.h"

// A customer's statement lines, by the balance rule of the store (a line's change is what the customer owes more):
// each live sale that is not a quotation is a line at its date, each live ledger row moves the balance as the
// recalculation counts it (VaultLedger), and a sale returned in full leaves the lines for the returns table. Its own
// rows (linked by the invoice id, never by a number found in a title) go with it; when they do not cancel out, one
// line at the return's date carries what they left, so the statement still ends on the recalculated balance.
namespace CustomerStatement {

// The row's title as a line reads it: a sale's id (or its 8-character prefix) replaced by its printed number, the
// point of sale's placeholder titles named, and an empty title given its type's name.
APP_EXPORT QString describeRow(const VaultTransactionModel& row, const QList<SaleModel>& sales);

// The id of the sale a row belongs to by structure (its invoice id, or notes that are exactly a sale's id); empty
// for none.
APP_EXPORT QString saleOf(const VaultTransactionModel& row);

APP_EXPORT QList<StatementItemModel> items(const QList<SaleModel>& sales, const QList<VaultTransactionModel>& rows);

// The live sales returned in full, dated when they were returned: "استرداد نقدي" when something had been paid,
// else "خصم من الحساب".
APP_EXPORT QList<StatementReturnModel> returns(const QList<SaleModel>& sales);

}  // namespace CustomerStatement
