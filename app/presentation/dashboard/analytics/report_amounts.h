#pragma once

#include <QPointer>
#include <QString>

#include "app_export.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

// How the report screens write an amount: SmartFormatter's text, with the currency symbol where the screen shows
// one, or "****" for every amount while the privacy mode is on. Counts and shares are no amounts and stay shown.
class APP_EXPORT ReportAmounts {
 public:
  static inline const QString kMasked = QStringLiteral("****");

  ReportAmounts(SettingsService* settings, CurrencyService* currency) : m_settings(settings), m_currency(currency) {}

  bool isPrivate() const { return m_settings && m_settings->isPrivacyModeEnabled(); }
  QString symbol() const { return m_currency ? m_currency->currencySymbol() : QString(); }
  // Without a symbol.
  QString plain(double value) const;
  // With the symbol after one blank.
  QString money(double value) const;
  // A gain with "+" (zero included), a loss with its own minus sign; with the symbol.
  QString signedMoney(double value) const;

 private:
  QPointer<SettingsService> m_settings;
  QPointer<CurrencyService> m_currency;
};
