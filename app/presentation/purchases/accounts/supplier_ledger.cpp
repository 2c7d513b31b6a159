/*
 * Turns one stored supplier ledger row into what a list shows. The title is cut at a ':' or,
 * failing that, at a '#', then renamed by keyword and marked when archived; the badge comes from
 * the row's type, with the sign of the amount as the last resort. The two functions share no
 * changing state and can be called in either order.
 */
#include "presentation/purchases/accounts/supplier_ledger.h"

#include <QStringList>
#include <array>
#include <utility>

namespace SupplierLedger {

Title titleOf(const QString& stored, const QString& supplierName, bool archived) {
  Title title{stored, {}};
  // A colon wins over '#', and only the first two pieces are read: "a: b: c" gives "a" over "b".
  if (stored.contains(u':')) {
    const QStringList pieces = stored.split(u':');
    title.main = pieces.at(0).trimmed();
    QString sub = pieces.value(1).trimmed();
    if (!supplierName.isEmpty() && sub.contains(supplierName)) {
      // Only the first occurrence of the name goes; trimming before the dash test is what lets the
      // dash stand first.
      sub.remove(sub.indexOf(supplierName), supplierName.size());
      sub = sub.trimmed();
      if (sub.startsWith(u'-')) sub = sub.mid(1).trimmed();
    }
    title.sub = sub;
  } else if (stored.contains(u'#')) {
    const QStringList pieces = stored.split(u'#');
    title.main = pieces.at(0).trimmed();
    title.sub = QStringLiteral("#") + pieces.value(1).trimmed();
  }
  static const std::array<std::pair<const char16_t*, const char16_t*>, 5> kLabels{{
      {u"دفع", u"سداد نقدى"},
      {u"قبض", u"دفعة مقبوضة"},
      {u"شراء", u"فاتورة مشتريات"},
      {u"مديونية", u"تعديل رصيد"},
      {u"مرتجع", u"مرتجع مشتريات"},
  }};
  for (const auto& [keyword, label] : kLabels)
    if (title.main.contains(QStringView(keyword))) {
      title.main = QString::fromUtf16(label);
      break;
    }
  // Added after the keyword step, which replaces the whole main text and would drop the mark.
  if (archived) title.main += QStringLiteral(" (ملغاة)");
  return title;
}

// Archived is tested before the type and so overrides it. The amount counts only for a type not
// listed: 50 gets green with its own icon, 0 or -50 gets red.
Look lookOf(const QString& type, double amount, bool archived) {
  const Look green{QStringLiteral("#10B981"), QStringLiteral("#059669"), QStringLiteral("\ue166")};
  const Look red{QStringLiteral("#EF4444"), QStringLiteral("#DC2626"), QStringLiteral("\ue5d8")};
  Look look;
  if (archived)
    look = {QStringLiteral("#94A3B8"), QStringLiteral("#64748B"), QStringLiteral("\ue14b")};
  else if (type == u"payment")
    look = {QStringLiteral("#F59E0B"), QStringLiteral("#D97706"), QStringLiteral("\ue227")};
  else if (type == u"debt_increase" || type == u"extra_debt")
    look = red;
  else if (type == u"return" || type == u"purchase_return")
    look = green;
  else if (type == u"discount")
    look = {QStringLiteral("#EC4899"), QStringLiteral("#DB2777"), QStringLiteral("\ue54e")};
  else if (type == u"purchase")
    look = {QStringLiteral("#6366F1"), QStringLiteral("#4F46E5"), QStringLiteral("\ue8cc")};
  else if (amount > 0)
    look = {green.from, green.to, QStringLiteral("\ue5db")};
  else
    look = red;
  return look;
}

}  // namespace SupplierLedger
