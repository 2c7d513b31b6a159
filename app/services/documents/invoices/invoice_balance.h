#pragma once

#include <optional>

#include "app_export.h"

// The balance rows an invoice prints, one rule for every document: the balance before the invoice as the invoice
// stored it (the caller passes it when the store shows balances on invoices) and the balance after as stored (a
// return refreshes it), else the one before moved by what the invoice leaves owing. Without a stored balance before
// there are no balance rows: they are never worked out from today's balance, which later payments have changed.
struct APP_EXPORT PrintedBalance {
  double previous = 0;
  double after = 0;

  // `leftOwing`: total − paid, negated for a return.
  static std::optional<PrintedBalance> of(std::optional<double> storedPrevious, std::optional<double> storedAfter,
                                          double leftOwing);
};
