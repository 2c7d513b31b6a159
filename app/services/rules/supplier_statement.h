#pragma once

#include <QList>
#include <QString>

#include "app_export.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_model.h"
#include "services/rules/account_statement.h"

// A supplier's statement lines, by the balance rule of the store: each live purchase is a credit line at its date,
// a purchase returned in full is that line and a debit line "مرتجع" of the same total when it was returned, and
// each live vault row of the supplier moves the balance as the recalculation counts it (VaultLedger).
namespace SupplierStatement {

// The number a purchase is shown and printed under: its display number (PurchaseModel::displayInvoiceNumber).
APP_EXPORT QString shortNumber(const PurchaseModel& purchase);

// The row's title with the id (or its 8-character prefix) of the first purchase named in it replaced by that
// purchase's short number.
APP_EXPORT QString describeRow(const VaultTransactionModel& row, const QList<PurchaseModel>& purchases);

APP_EXPORT QList<StatementItemModel> items(const QList<PurchaseModel>& purchases,
                                           const QList<VaultTransactionModel>& rows);

// The live purchases returned in full, dated when they were returned.
APP_EXPORT QList<StatementReturnModel> returns(const QList<PurchaseModel>& purchases);

}  // namespace SupplierStatement
