#pragma once

#include <QString>

#include "app_export.h"

// How the supplier account lists one ledger row: its title split into a main text named by its keyword and a
// sub-line, and its badge by its type (its sign and tone are VaultLedger's, as on every ledger).
namespace SupplierLedger {

struct APP_EXPORT Title {
  QString main;
  QString sub;  // empty when none

  friend bool operator==(const Title&, const Title&) = default;
};

// "تسديد للمورد: نور - دفعة" gives "تسديد للمورد" over "دفعة" (the supplier's name and its dash dropped); "فاتورة
// شراء #12" gives "فاتورة مشتريات" over "#12"; the first keyword found names the main text ("دفع", "قبض", "شراء",
// "مديونية", "مرتجع" in that order); an archived row's main text ends with " (ملغاة)".
APP_EXPORT Title titleOf(const QString& stored, const QString& supplierName, bool archived);

struct APP_EXPORT Look {
  QString from;  // the badge's gradient
  QString to;
  QString icon;
};
APP_EXPORT Look lookOf(const QString& type, double amount, bool archived);

}  // namespace SupplierLedger
