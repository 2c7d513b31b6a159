#pragma once

#include <QString>

#include "app_export.h"

// The payment type an invoice shows: a stored "partial" stays partial; otherwise the amounts decide, so an unpaid
// "cash" invoice shows as credit and a fully paid "credit" invoice as cash. `amountDue` is the invoice total, which
// is already net of its discount.
APP_EXPORT QString effectivePaymentType(const QString& storedType, double amountDue, double amountPaid);
