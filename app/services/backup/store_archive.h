#pragma once

#include <QList>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_model.h"
#include "services/backup/spreadsheet_writer.h"

// The spreadsheet archive of a store, for an accountant: six sheets with Arabic headers, one row per record in the
// order given. Deleted invoices and vault rows are left out; a sale's customer and a purchase's supplier are named
// from the persons given. Dates are shown with the user's 12/24-hour preference.
namespace StoreArchive {

APP_EXPORT SpreadsheetSheet productsSheet(const QList<ProductModel>& products);
APP_EXPORT SpreadsheetSheet salesSheet(const QList<SaleModel>& sales, const QList<PersonModel>& customers,
                                       std::optional<bool> is24Hour);
APP_EXPORT SpreadsheetSheet purchasesSheet(const QList<PurchaseModel>& purchases, const QList<PersonModel>& suppliers,
                                           std::optional<bool> is24Hour);
APP_EXPORT SpreadsheetSheet customersSheet(const QList<PersonModel>& customers);
APP_EXPORT SpreadsheetSheet suppliersSheet(const QList<PersonModel>& suppliers);
APP_EXPORT SpreadsheetSheet vaultSheet(const QList<VaultTransactionModel>& rows, std::optional<bool> is24Hour);

}  // namespace StoreArchive
