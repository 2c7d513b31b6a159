/*
 * Turns balances, ledger rows and sales into the Arabic labels, tones and icons of the customer
 * account screen. The functions keep no state and work from their arguments alone, and the order
 * of their tests decides which label wins when several fit.
 */
#include "presentation/people/accounts/customer_account_rules.h"

#include "services/rules/vault_ledger.h"

namespace CustomerAccountRules {

namespace {
// Balances closer to 0 than this are settled.
constexpr double kSettled = 0.001;
const QString kCashMethod = QStringLiteral("نقداً");
}  // namespace

// A balance of 12.5 reads "عليه (متبقي)", -12.5 reads "له (رصيد دائن)", and 0.0005 is within the
// tolerance and reads "الرصيد". The tone comes from the ledger's own rule, not from this
// tolerance.
BalanceCard balanceCard(double balance) {
  const QString tone = VaultLedger::toneOf(VaultLedger::effectOfBalance(balance));
  if (balance > kSettled) return {QStringLiteral("عليه (متبقي)"), tone};
  if (balance < -kSettled) return {QStringLiteral("له (رصيد دائن)"), tone};
  return {QStringLiteral("الرصيد"), tone};
}

RowLook rowLook(const QString& type, double amount) {
  if (type == u"payment") return {QStringLiteral("green"), QStringLiteral("\ue227")};
  if (type == u"debt_increase") return {QStringLiteral("amber"), QStringLiteral("\ue5d8")};
  if (type == u"sale_return" || type == u"return") return {QStringLiteral("red"), QStringLiteral("\ue166")};
  if (type == u"discount") return {QStringLiteral("pink"), QStringLiteral("\ue892")};
  if (type == u"sale") return {QStringLiteral("indigo"), QStringLiteral("\ue8cc")};
  // Types not named above are judged by their sign; an amount of exactly 0 falls on the red side.
  return amount > 0 ? RowLook{QStringLiteral("green"), QStringLiteral("\ue5db")}
                    : RowLook{QStringLiteral("red"), QStringLiteral("\ue5d8")};
}

// Splits a title at its colon, or else at its hash, then relabels the main part. For the customer
// "أحمد", "قبض: أحمد - دفعة أولى" gives the main text "سداد نقدى" and the detail "دفعة أولى": the
// name is cut out, then the dash it leaves in front. Text after a second colon is dropped.
RowTitle rowTitle(const VaultTransactionModel& row, const QString& customerName) {
  RowTitle title;
  const QString& text = row.title;
  if (text.contains(u':')) {
    const QStringList parts = text.split(u':');
    title.main = parts[0].trimmed();
    if (parts.size() > 1) {
      QString detail = parts[1].trimmed();
      const qsizetype at = customerName.isEmpty() ? -1 : detail.indexOf(customerName);
      if (at >= 0) {
        detail = detail.remove(at, customerName.size()).trimmed();
        if (detail.startsWith(u'-')) detail = detail.mid(1).trimmed();
      }
      title.detail = detail;
    }
  } else if (text.contains(u'#')) {
    const QStringList parts = text.split(u'#');
    title.main = parts[0].trimmed();
    // value(1) gives the part after the hash, so "فاتورة بيع #12" keeps "#12" as its detail.
    title.detail = QStringLiteral("#") + parts.value(1).trimmed();
  } else {
    title.main = text;
  }
  // A refund row ("مرتجع مبيعات فاتورة …", "استرجاع مبيعات …") names a sale too: its type speaks first.
  if (row.type == u"sale_return" || row.type == u"return" || title.main.contains(QStringLiteral("مرتجع")))
    title.main = QStringLiteral("مرتجع مبيعات");
  else if (title.main.contains(QStringLiteral("قبض")))
    title.main = QStringLiteral("سداد نقدى");
  else if (title.main.contains(QStringLiteral("دفع")))
    title.main = QStringLiteral("دفعة صادرة");
  else if (title.main.contains(QStringLiteral("بيع")))
    title.main = QStringLiteral("فاتورة مبيعات");
  else if (title.main.contains(QStringLiteral("مديونية")))
    title.main = QStringLiteral("تعديل رصيد");
  if (row.isDeleted) title.main += QStringLiteral(" (ملغاة)");
  return title;
}

// Deletion outranks a return, and a return outranks the payment type, so a deleted return reads
// "ملغاة".
SaleState saleState(const SaleModel& sale) {
  SaleState state;
  const QString& method = sale.paymentMethod;
  // Only a method other than cash is worth naming, and it appears on the partial and cash labels
  // alone.
  const QString methodSuffix =
      method.isEmpty() || method == kCashMethod ? QString() : QStringLiteral(" (") + method + QStringLiteral(")");
  if (sale.isDeleted) {
    state = {QStringLiteral("ملغاة"), QStringLiteral("grey")};
  } else if (sale.isReturn) {
    state = {QStringLiteral("مرتجع"), QStringLiteral("red")};
  } else if (sale.paymentType == u"credit") {
    state = {QStringLiteral("آجل"), QStringLiteral("orange")};
  } else if (sale.paymentType == u"partial") {
    state = {QStringLiteral("جزئي") + methodSuffix, QStringLiteral("purple")};
  } else {
    state = {QStringLiteral("نقدي") + methodSuffix, QStringLiteral("green")};
  }
  // Set after the branches, because each of them assigns a whole new SaleState and would reset
  // both flags to false.
  state.canPrint = !sale.isDeleted;
  state.canEdit = !sale.isDeleted && !sale.isReturn;
  return state;
}

}  // namespace CustomerAccountRules
