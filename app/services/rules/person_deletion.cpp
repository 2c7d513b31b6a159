/*
 * Refuses to archive a customer or supplier whose account is unsettled, and words the refusal and
 * the confirmation.
 */
#include "services/rules/person_deletion.h"

#include <cmath>

#include "core/utils/money.h"

namespace {
// Balances closer to 0 than this are settled.
constexpr double kSettled = 0.001;
}  // namespace

namespace PersonDeletion {

std::optional<QString> refusal(bool isCustomer, double balance) {
  // The sign is ignored, so a balance in either direction blocks the deletion: 0.001 passes, while
  // 0.01 and -0.01 are refused.
  if (std::abs(balance) <= kSettled) return std::nullopt;
  return (isCustomer ? QStringLiteral("لا يمكن حذف العميل: رصيده ") : QStringLiteral("لا يمكن حذف المورد: رصيده ")) +
         Money::text(balance) + QStringLiteral("، قم بتسوية الحساب أولاً");
}

QString confirmation(bool isCustomer, const QString& name) {
  return (isCustomer ? QStringLiteral("سيتم أرشفة العميل \"") : QStringLiteral("سيتم أرشفة المورد \"")) + name +
         QStringLiteral("\" وإخفاؤه من القوائم، وتبقى فواتيره ومعاملاته محفوظة في السجلات.");
}

}  // namespace PersonDeletion
