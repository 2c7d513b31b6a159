#pragma once

#include <QList>
#include <QString>

#include "app_export.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_model.h"

// The ledger's notes as a person reads them: the stored English lead words in Arabic, and the first invoice that a
// note names by its id (whole, or its first characters after "#") by the invoice's display number.
namespace MovementNotes {

// `sales` and `purchases` are searched in their order; the first whose id equals the reference or begins with it
// names it.
APP_EXPORT QString displayForm(const QString& note, const QList<SaleModel>& sales,
                               const QList<PurchaseModel>& purchases);

}  // namespace MovementNotes
