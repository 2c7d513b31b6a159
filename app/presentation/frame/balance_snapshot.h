#pragma once

#include <optional>

#include "app_export.h"

class SettingsService;

// The one balance rule of everything printed or sent (invoices, receipts, the text message, vouchers): a document
// shows the balance its record stored when it was written, never one worked out from the person's balance today,
// which later payments have changed; and none at all while the store does not show balances on invoices.
namespace BalanceSnapshot {
// `stored` while the store shows balances on invoices (`showCurrentBalanceInInvoice`, shown without settings);
// none otherwise.
APP_EXPORT std::optional<double> printed(const SettingsService* settings, std::optional<double> stored);
}  // namespace BalanceSnapshot
