/*
 * Settles two matters for the selling operations built on this base: whether the account may sell,
 * and how many decimals its money carries.
 */
#include "presentation/sales/pos/sales_job.h"

#include "core/utils/money.h"
#include "services/settings/currency_service.h"

SalesJob::SalesJob(StoreChanges* changes, Navigator* navigator, std::function<bool()> maySell,
                   CurrencyService* currency, QObject* parent)
    : ScreenController(changes, navigator, parent), m_maySell(std::move(maySell)), m_currency(currency) {}

bool SalesJob::maySell() {
  // A missing callback counts as a refusal, since calling an empty std::function would throw.
  if (m_maySell && m_maySell()) return true;
  show(kAlert, QStringLiteral("ليس لديك صلاحية تنفيذ عمليات المبيعات"), Tone::Error);
  return false;
}

int SalesJob::decimals() const {
  return m_currency ? Money::decimalsFor(m_currency->currencyCode()) : Money::kDefaultDecimals;
}
