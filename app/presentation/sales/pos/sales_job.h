#pragma once

#include <QPointer>
#include <functional>

#include "app_export.h"
#include "presentation/frame/screen_controller.h"

class CurrencyService;

// What the point of sale's jobs that write share beside the screen controllers' base: the "sales" right (owners and
// administrators always hold it), checked in each operation rather than only by the screens that offer it and said
// when refused, and the currency's decimals the money is rounded to.
class APP_EXPORT SalesJob : public ScreenController {
  Q_OBJECT

 protected:
  SalesJob(StoreChanges* changes, Navigator* navigator, std::function<bool()> maySell, CurrencyService* currency,
           QObject* parent);

  // False, with the refusal shown, when the signed-in account may not sell.
  bool maySell();
  int decimals() const;

  inline static const QString kAlert = QStringLiteral("تنبيه");

 private:
  std::function<bool()> m_maySell;
  QPointer<CurrencyService> m_currency;
};
