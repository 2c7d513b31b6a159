/*
 * Passes a stored balance through unchanged, or withholds it when the settings hide balances.
 */
#include "presentation/frame/balance_snapshot.h"

#include "services/settings/settings_service.h"

std::optional<double> BalanceSnapshot::printed(const SettingsService* settings, std::optional<double> stored) {
  if (settings && !settings->showCurrentBalanceInInvoice()) return std::nullopt;
  return stored;
}
