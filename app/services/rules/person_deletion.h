#pragma once

#include <QString>
#include <optional>

#include "app_export.h"

// When a customer or supplier may be deleted (archived): only with a balance of 0 and no live invoices, so that no
// debt and no invoice loses its person. The refusal names both figures.
namespace PersonDeletion {

// None when the person may go; else the sentence that says why not.
APP_EXPORT std::optional<QString> refusal(bool isCustomer, double balance, qsizetype liveInvoices);

// What the confirmation says is archived: the person, hidden from the lists, its records kept.
APP_EXPORT QString confirmation(bool isCustomer, const QString& name);

}  // namespace PersonDeletion
