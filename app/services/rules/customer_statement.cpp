/*
 * Builds a customer's statement lines from sales and vault rows. items() sets aside the sales
 * returned in full, turns the others into invoice lines, then either gives each live row a line of
 * its own or adds it to what its returned sale leaves over. returns() lists those same returned
 * sales for the separate table. Both leave out deleted sales and quotations through one test, so a
 * sale cannot be in one and unknown to the other.
 */
#include "services/rules/customer_statement.h"

#include <QHash>
#include <QSet>

#include "services/rules/vault_ledger.h"

namespace {

constexpr qsizetype kIdPrefix = 8;
const QString kSale = QStringLiteral("sale");
const QString kSaleReturn = QStringLiteral("sale_return");

bool isInvoiceLine(const SaleModel& sale) {
  return !sale.isDeleted && !sale.isQuotation;
}

QString kindOf(const QString& type) {
  if (type == VaultLedger::kDebtIncrease) return StatementKinds::kDebtIncrease;
  if (type == VaultLedger::kDebtDecrease) return StatementKinds::kDebtDecrease;
  if (type == kSaleReturn) return StatementKinds::kCashRefund;
  if (type == VaultLedger::kDiscount) return StatementKinds::kSettlementDiscount;
  if (type == kSale) return StatementKinds::kInvoicePayment;
  return StatementKinds::kPayment;
}

QString fallbackOf(const QString& type) {
  if (type == VaultLedger::kDebtIncrease) return QStringLiteral("زيادة مديونية");
  if (type == VaultLedger::kDebtDecrease) return QStringLiteral("تخفيض مديونية");
  if (type == kSaleReturn) return QStringLiteral("استرداد نقدي لمرتجع");
  if (type == VaultLedger::kDiscount) return QStringLiteral("خصم تسوية مسموح به");
  if (type == kSale) return QStringLiteral("سداد فاتورة");
  return QStringLiteral("سند قبض");
}

}  // namespace

namespace CustomerStatement {

// Only sale and sale return rows have ids replaced, and only for the first sale whose short id is
// in the title; other types keep their title as it stands.
QString describeRow(const VaultTransactionModel& row, const QList<SaleModel>& sales) {
  QString text = row.title;
  if (row.type == kSale || row.type == kSaleReturn) {
    for (const SaleModel& sale : sales) {
      const QString id = sale.id.value_or(QString());
      const QString shortId = id.left(kIdPrefix);
      // Every text contains the empty string, so a sale without an id would otherwise match any
      // title.
      if (id.isEmpty() || !text.contains(shortId)) continue;
      // The full id goes first: replacing the prefix "abcdef12" of "abcdef12-3456" first would
      // leave "-3456" behind the printed number.
      text.replace(id, sale.displayInvoiceNumber());
      text.replace(shortId, sale.displayInvoiceNumber());
      break;
    }
    if (text.contains(QStringLiteral("---")) || text == QStringLiteral("عملية بيع"))
      text = row.type == kSaleReturn ? QStringLiteral("مرتجع نقدي للعميل") : QStringLiteral("سداد فاتورة مبيعات");
  }
  return text.isEmpty() ? fallbackOf(row.type) : text;
}

// The notes are returned without checking that they are a sale's id; items() acts on the result
// only when it matches a returned sale.
QString saleOf(const VaultTransactionModel& row) {
  if (row.invoiceId && !row.invoiceId->isEmpty()) return *row.invoiceId;
  if (row.type == kSale || row.type == kSaleReturn) return row.notes.value_or(QString()).trimmed();
  return {};
}

QList<StatementItemModel> items(const QList<SaleModel>& sales, const QList<VaultTransactionModel>& rows) {
  QList<StatementItemModel> result;
  const auto add = [&result](std::optional<StatementItemModel> item) {
    if (item) result << *item;
  };
  // Points into `sales`, which stays unchanged for the whole call.
  QHash<QString, const SaleModel*> returned;
  for (const SaleModel& sale : sales) {
    if (!isInvoiceLine(sale)) continue;
    if (sale.isReturn) {
      if (sale.id) returned.insert(*sale.id, &sale);
      continue;
    }
    add(AccountStatements::line(sale.date, QStringLiteral("فاتورة مبيعات ") + sale.displayInvoiceNumber(),
                                StatementKinds::kInvoice, sale.total));
  }
  QHash<QString, double> leftByReturned;
  for (const VaultTransactionModel& row : rows) {
    if (row.isDeleted) continue;
    // A row that does not move the balance gives 0, for which line() makes no line.
    const double change = VaultLedger::balanceChange(row.type, row.amount, true);
    const QString sale = saleOf(row);
    if (!sale.isEmpty() && returned.contains(sale)) {
      // Changes of -200 and 200 cancel out and give no line; -200 and 150 leave -50, shown as one
      // debit of 50.
      leftByReturned[sale] += change;
      continue;
    }
    add(AccountStatements::line(row.date, describeRow(row, sales), kindOf(row.type), change));
  }
  // Each key was found in `returned` first, so the pointer is never null. QHash has no fixed
  // order; AccountStatements::build sorts the lines afterwards.
  for (auto it = leftByReturned.cbegin(); it != leftByReturned.cend(); ++it) {
    const SaleModel& sale = *returned.value(it.key());
    add(AccountStatements::line(sale.returnDate().value_or(sale.date),
                                QStringLiteral("مرتجع مبيعات ") + sale.displayInvoiceNumber(),
                                StatementKinds::kCashRefund, it.value()));
  }
  return result;
}

QList<StatementReturnModel> returns(const QList<SaleModel>& sales) {
  QList<StatementReturnModel> result;
  for (const SaleModel& sale : sales) {
    if (!isInvoiceLine(sale) || !sale.isReturn) continue;
    result << StatementReturnModel{
        sale.returnDate().value_or(sale.date), sale.displayInvoiceNumber(), QStringLiteral("مرتجع مبيعات بالكامل"),
        sale.total, sale.amountPaid > 0 ? QStringLiteral("استرداد نقدي") : QStringLiteral("خصم من الحساب")};
  }
  return result;
}

}  // namespace CustomerStatement
