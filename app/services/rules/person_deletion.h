#pragma once

#include <QString>
#include <optional>

#include "app_export.h"

// When a customer or supplier may be deleted (archived): with a balance of 0, whatever invoices they have (invoices
// and statements keep their person by id, and an archived person stays readable), so that no debt is lost with its
// person. The refusal names the balance.
namespace PersonDeletion {

// None when the person may go; else the sentence that says why not.
APP_EXPORT std::optional<QString> refusal(bool isCustomer, double balance);

// What the confirmation says is archived: the person, hidden from the lists, its records kept.
APP_EXPORT QString confirmation(bool isCustomer, const QString& name);

}  // namespace PersonDeletion
