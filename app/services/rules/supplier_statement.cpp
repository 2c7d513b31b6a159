/*
 * Turns a supplier's purchases and vault rows into statement lines, and the purchases returned in
 * full into a list of returns. items() writes the purchases first and the vault rows after them,
 * giving each row a readable title through describeRow(), a kind through kindOf() and a signed
 * change through VaultLedger. The result is therefore not in date order. Deleted purchases and
 * rows are left out of both lists.
 */
#include "services/rules/supplier_statement.h"

#include "services/rules/vault_ledger.h"

namespace {

constexpr qsizetype kIdPrefix = 8;

QString idPrefix(const QString& id) {
  return id.left(kIdPrefix);
}

// The kind a ledger row is listed under.
QString kindOf(const QString& type) {
  // A type not named here is listed as a plain payment, so a new ledger type needs its own line to
  // be told apart.
  if (type == QStringLiteral("purchase_return")) return StatementKinds::kCashRefund;
  if (type == VaultLedger::kDebtIncrease) return StatementKinds::kDebtIncrease;
  if (type == VaultLedger::kDebtDecrease) return StatementKinds::kDebtDecrease;
  if (type == VaultLedger::kDiscount) return StatementKinds::kSettlementDiscount;
  if (type == QStringLiteral("purchase")) return StatementKinds::kInvoicePayment;
  return StatementKinds::kPayment;
}

}  // namespace

namespace SupplierStatement {

QString shortNumber(const PurchaseModel& purchase) {
  return purchase.displayInvoiceNumber();
}

QString describeRow(const VaultTransactionModel& row, const QList<PurchaseModel>& purchases) {
  if (row.type != QStringLiteral("purchase") && row.type != QStringLiteral("purchase_return")) return row.title;
  for (const PurchaseModel& purchase : purchases) {
    const QString id = purchase.id.value_or(QString());
    // An empty id has to be passed over, since each title contains the empty string and the first
    // such purchase would match.
    if (id.isEmpty() || !row.title.contains(idPrefix(id))) continue;
    QString title = row.title;
    // The full id goes before its prefix: replacing the prefix first would turn "3f2a9c1e-77b0"
    // into the short number followed by a stray "-77b0".
    title.replace(id, shortNumber(purchase));
    title.replace(idPrefix(id), shortNumber(purchase));
    return title;
  }
  return row.title;
}

QList<StatementItemModel> items(const QList<PurchaseModel>& purchases, const QList<VaultTransactionModel>& rows) {
  QList<StatementItemModel> result;
  // Takes the optional that AccountStatements::line gives and drops an empty one, so a line that
  // yields nothing leaves no gap.
  const auto add = [&result](std::optional<StatementItemModel> item) {
    if (item) result << *item;
  };
  for (const PurchaseModel& purchase : purchases) {
    if (purchase.isDeleted) continue;
    const QString number = QStringLiteral("فاتورة مشتريات #") + shortNumber(purchase);
    add(AccountStatements::line(purchase.date, number, StatementKinds::kInvoice, purchase.total));
    // The purchase keeps its own line, and the return cancels it: a total of 500 gives 500 and
    // then -500. Without a return date both fall on the purchase's date.
    if (purchase.isReturn)
      add(AccountStatements::line(purchase.returnDate().value_or(purchase.date),
                                  QStringLiteral("مرتجع مشتريات #") + shortNumber(purchase), StatementKinds::kReturn,
                                  -purchase.total));
  }
  for (const VaultTransactionModel& row : rows) {
    if (row.isDeleted) continue;
    add(AccountStatements::line(row.date, describeRow(row, purchases), kindOf(row.type),
                                VaultLedger::balanceChange(row.type, row.amount, false)));
  }
  return result;
}

QList<StatementReturnModel> returns(const QList<PurchaseModel>& purchases) {
  QList<StatementReturnModel> result;
  for (const PurchaseModel& purchase : purchases) {
    if (purchase.isDeleted || !purchase.isReturn) continue;
    result << StatementReturnModel{
        purchase.returnDate().value_or(purchase.date), QStringLiteral("#") + shortNumber(purchase),
        QStringLiteral("مرتجع مشتريات"), purchase.total,
        purchase.amountPaid > 0 ? QStringLiteral("استرداد نقدي من المورد") : QStringLiteral("تخفيض من الحساب")};
  }
  return result;
}

}  // namespace SupplierStatement
