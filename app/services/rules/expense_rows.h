#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/vault_transaction_model.h"

// How an expense meets its vault rows: the row that takes its money out, and the reversal its deletion writes.
namespace ExpenseRows {

inline const QString kTitlePrefix = QStringLiteral("مصروف: ");
inline const QString kReversalPrefix = QStringLiteral("إلغاء مصروف: ");
inline const QString kReversalType = QStringLiteral("expense_reversal");

// The id of the reversal of the expense `expenseId`: the same on every device, so a second deletion (a stale card,
// another device) writes over the first one's row instead of adding money twice.
APP_EXPORT QString reversalId(const QString& expenseId);

// The expense's own row among `rows`: the one of type expense that names its id in the notes (deleted or not); for
// rows written before that, the live expense row without notes titled after it.
APP_EXPORT std::optional<VaultTransactionModel> ownRow(const ExpenseModel& expense,
                                                       const QList<VaultTransactionModel>& rows);

}  // namespace ExpenseRows
