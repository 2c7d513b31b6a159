#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include "app_export.h"
#include "core/utils/period.h"
#include "data/models/invoices/purchase_model.h"

// The purchases register's list: what its search, period and payment filters keep, its two tabs and the figures
// over the first.
namespace PurchasesList {

// The purchases whose id, lower-cased display number or lower-cased supplier name (from `supplierNames`, by
// supplier id) contains `search` trimmed and lower-cased, dated within `period` at `today`, and of the effective
// payment type `payment` ("all" for any), in the order given.
APP_EXPORT QList<PurchaseModel> filter(const QList<PurchaseModel>& purchases, const QString& search,
                                       const QHash<QString, QString>& supplierNames, const PeriodFilter& period,
                                       const QString& payment, QDate today);

// The register's two tabs: live purchases, and those returned in full or cancelled.
struct APP_EXPORT Tabs {
  QList<PurchaseModel> live;
  QList<PurchaseModel> returnedOrDeleted;

  static Tabs of(const QList<PurchaseModel>& purchases);
};

// Over the live tab, unrounded: the totals, what was paid and what remains (not clamped: an overpaid purchase lowers
// it).
struct APP_EXPORT Figures {
  double total = 0;
  double paid = 0;
  double remaining = 0;

  static Figures of(const QList<PurchaseModel>& live);
};

}  // namespace PurchasesList
