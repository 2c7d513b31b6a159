#include "services/rules/person_deletion.h"

#include <cmath>

#include "core/utils/money.h"

namespace {
// Balances closer to 0 than this are settled.
constexpr double kSettled = 0.001;
}  // namespace

namespace PersonDeletion {

std::optional<QString> refusal(bool isCustomer, double balance, qsizetype liveInvoices) {
  if (std::abs(balance) <= kSettled && liveInvoices == 0) return std::nullopt;
  return (isCustomer ? QStringLiteral("لا يمكن حذف العميل: رصيده ") : QStringLiteral("لا يمكن حذف المورد: رصيده ")) +
         Money::text(balance) + QStringLiteral(" وعدد فواتيره القائمة ") + QString::number(liveInvoices) +
         QStringLiteral("، قم بتسوية الحساب أولاً");
}

QString confirmation(bool isCustomer, const QString& name) {
  return (isCustomer ? QStringLiteral("سيتم أرشفة العميل \"") : QStringLiteral("سيتم أرشفة المورد \"")) + name +
         QStringLiteral("\" وإخفاؤه من القوائم، وتبقى فواتيره ومعاملاته محفوظة في السجلات.");
}

}  // namespace PersonDeletion
