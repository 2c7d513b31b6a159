#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "app_export.h"
#include "core/utils/period.h"
#include "data/models/invoices/sale_model.h"

// The sales history's list: what its search, period and payment filters keep, and the four figures over it.
namespace SalesList {

// The sales whose id or display number contains `search` (trimmed, case ignored), dated within `period` at `today`,
// and of the effective payment type `payment` ("all" for any), in the order given.
APP_EXPORT QList<SaleModel> filter(const QList<SaleModel>& sales, const QString& search, const PeriodFilter& period,
                                   const QString& payment, QDate today);

// Over the sales that count (neither returned in full, quotations nor deleted): their totals, how many they are,
// what was paid and what remains.
struct APP_EXPORT Figures {
  double total = 0;
  int count = 0;
  double paid = 0;
  double remaining = 0;

  static Figures of(const QList<SaleModel>& sales);
};

}  // namespace SalesList
