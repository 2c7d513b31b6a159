/*
 * Settles an invoice's two balance figures from what was stored.
 */
#include "services/documents/invoices/invoice_balance.h"

std::optional<PrintedBalance> PrintedBalance::of(std::optional<double> storedPrevious,
                                                 std::optional<double> storedAfter, double leftOwing) {
  if (!storedPrevious) return std::nullopt;
  // With 100 before, nothing stored after and 30 owing, after is 130; a return passing -30 gives
  // 70.
  return PrintedBalance{*storedPrevious, storedAfter.value_or(*storedPrevious + leftOwing)};
}
