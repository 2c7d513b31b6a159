/*
 * Lays out one day's journal from figures and records that arrive ready, turning each list into
 * rows of text cells and each group of rows into a titled section. The row builders write their
 * cells in the order of the headers that layOut passes beside them, so the two must change
 * together. The book discounts are the one sum made here, and the rule that splits them into
 * earned and allowed also labels the vault rows, which keeps the summary and the vault table in
 * agreement.
 */
#include "services/documents/reports/daily_summary_report.h"

#include <cmath>

#include "core/clock.h"
#include "core/utils/formatters.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/report_blocks.h"
#include "services/documents/layout/gap_block.h"
#include "services/rules/vault_ledger.h"

namespace {
const ReportTableLook kSummaryLook{.gridColor = QColor(0xE0, 0xE0, 0xE0), .bodyAtStart = true};
const ReportTableLook kDetailLook{.headerSize = 8.5, .bodySize = 8.5, .gridColor = QColor(0xE0, 0xE0, 0xE0)};

// What is still owed on an invoice, held at zero: a total of 100 with 40 paid gives 60, while 100
// with 120 paid gives "0" instead of -20.
QString remaining(double total, double paid) {
  return total - paid > 0 ? SmartFormatter::format(total - paid) : QStringLiteral("0");
}

// A person missing from the names is shown by the start of the id.
QString personName(const std::optional<QString>& id, const QHash<QString, QString>& names, const QString& cash,
                   const QString& unnamed) {
  // A null or empty id means there is no person on record, so the cash wording is used. An id that
  // is present but not in the names, such as "a1b2c3", gives the unnamed word followed by "
  // #a1b2"; an id shorter than four characters is shown whole.
  if (!id || id->isEmpty()) return cash;
  return names.value(*id, unnamed + QStringLiteral(" #") + id->left(4));
}
}  // namespace

bool DailySummaryReport::isEarnedDiscount(const VaultTransactionModel& row) {
  // Either test is enough: a row of -25 is earned whatever its title, and a row of 25 is earned
  // only if the title holds the word.
  return row.title.contains(QStringLiteral("مكتسب")) || row.amount < 0;
}

std::pair<QString, bool> DailySummaryReport::vaultLabel(const VaultTransactionModel& row) {
  // Discounts are settled before the table below because their one type has two labels with
  // opposite directions, which a lookup by type alone could not tell apart.
  if (row.type == VaultLedger::kDiscount)
    return isEarnedDiscount(row) ? std::pair{QStringLiteral("خصم مكتسب (تسوية غير نقدية)"), true}
                                 : std::pair{QStringLiteral("خصم مسموح به (تسوية غير نقدية)"), false};
  // Built on the first call and shared by later ones. The flag beside each label is the direction
  // of the money, and vaultRows prints it as the sign, so a new type needs both to be right.
  static const QHash<QString, std::pair<QString, bool>> kLabels{
      {VaultLedger::kDebtIncrease, {QStringLiteral("زيادة رصيد آجل (تسوية)"), true}},
      {VaultLedger::kDebtDecrease, {QStringLiteral("تخفيض رصيد آجل (تسوية)"), false}},
      {QStringLiteral("sale"), {QStringLiteral("دخل مبيعات"), true}},
      {QStringLiteral("purchase"), {QStringLiteral("صرف مشتريات"), false}},
      {VaultLedger::kExpense, {QStringLiteral("صرف مصروفات"), false}},
      {QStringLiteral("sale_return"), {QStringLiteral("صرف مرتجع مبيعات"), false}},
      {QStringLiteral("purchase_return"), {QStringLiteral("دخل مرتجع مشتريات"), true}},
      {QStringLiteral("deposit"), {QStringLiteral("إيداع نقدي"), true}},
      {QStringLiteral("withdraw"), {QStringLiteral("سحب نقدي"), false}},
  };
  if (const auto found = kLabels.constFind(row.type); found != kLabels.cend()) return *found;
  // A type not in the table falls back to the sign of its amount. An amount of exactly 0 counts as
  // outgoing.
  return row.amount > 0 ? std::pair{QStringLiteral("إيداع / دخل"), true}
                        : std::pair{QStringLiteral("سحب / صرف"), false};
}

DailyDiscounts DailyDiscounts::of(const QList<VaultTransactionModel>& rows) {
  DailyDiscounts discounts;
  for (const VaultTransactionModel& row : rows) {
    // Deleted rows and rows of other types add nothing to either sum. The absolute value is taken
    // because earned rows may be stored negative: rows of -25 and an earned-titled 10 make 35
    // earned, not -15.
    if (row.isDeleted || row.type != VaultLedger::kDiscount) continue;
    (DailySummaryReport::isEarnedDiscount(row) ? discounts.earned : discounts.allowed) += std::abs(row.amount);
  }
  return discounts;
}

namespace {

// Each row is a value followed by its label, matching the two headers in layOut. The four money
// rows are present even when they are zero, whereas a discount row appears only when its sum is
// above zero.
QList<QStringList> summaryRows(const DailySummaryInput& input, const ReportBlocks& blocks) {
  const DailyDiscounts discounts = DailyDiscounts::of(input.vaultRows);
  const auto money = [&blocks](double amount) { return blocks.money(amount); };
  QList<QStringList> rows{
      {money(input.totalSales) + QStringLiteral(" (نقدي: ") + SmartFormatter::format(input.cashSales) +
           QStringLiteral(" | آجل: ") + SmartFormatter::format(input.creditSales) + QLatin1Char(')'),
       QStringLiteral("إجمالي المبيعات")},
      {money(input.totalPurchases), QStringLiteral("إجمالي المشتريات")},
      {money(input.totalExpenses), QStringLiteral("إجمالي المصروفات")},
      {money(input.netCash), QStringLiteral("صافي التدفق النقدي الفعلي لليوم")}};
  if (discounts.earned > 0)
    rows << QStringList{QLatin1Char('+') + money(discounts.earned) + QStringLiteral(" (وفر للمنشأة)"),
                        QStringLiteral("إجمالي الخصم المكتسب (تسوية غير نقدية)")};
  if (discounts.allowed > 0)
    rows << QStringList{QLatin1Char('-') + money(discounts.allowed) + QStringLiteral(" (تنازل للعميل)"),
                        QStringLiteral("إجمالي الخصم المسموح به (تسوية غير نقدية)")};
  // These counts are the sizes of the input lists, so they match the numbers in the section titles
  // further down. Returns have no count here.
  rows << QStringList{QStringLiteral("مبيعات: %1 | مشتريات: %2 | مصروفات: %3 | حركات خزينة وتسويات: %4")
                          .arg(input.sales.size())
                          .arg(input.purchases.size())
                          .arg(input.expenses.size())
                          .arg(input.vaultRows.size()),
                      QStringLiteral("إجمالي العمليات المنفذة")};
  // The cells are shaped once at the end, after amounts, signs and words have been joined, so that
  // fixArabic sees each cell's whole text. That is why the rows above are built without it.
  for (QStringList& row : rows)
    for (QString& cell : row) cell = fixArabic(cell);
  return rows;
}

// Shared by the sales and returns tables, so a customer is named the same way in both.
QString customerName(const SaleModel& sale, const DailySummaryInput& input) {
  return fixArabic(
      personName(sale.customerId, input.customerNames, QStringLiteral("عميل نقدي"), QStringLiteral("عميل")));
}

QList<QStringList> saleRows(const DailySummaryInput& input) {
  QList<QStringList> rows;
  // A payment type other than "cash" is printed as credit, including one that is empty or unknown.
  for (const SaleModel& sale : input.sales)
    rows << QStringList{
        remaining(sale.total, sale.amountPaid),
        SmartFormatter::format(sale.amountPaid),
        SmartFormatter::format(sale.total),
        fixArabic(sale.paymentType == QLatin1String("cash") ? QStringLiteral("نقدي") : QStringLiteral("آجل")),
        SmartFormatter::formatTimeOnly(sale.date),
        customerName(sale, input),
        fixArabic(sale.displayInvoiceNumber())};
  return rows;
}

QList<QStringList> returnRows(const DailySummaryInput& input) {
  QList<QStringList> rows;
  // The time is that of the return but the date is that of the sale, since the sale may have been
  // made on an earlier day.
  for (const DailyReturn& entry : input.returns)
    rows << QStringList{SmartFormatter::format(entry.value),
                        fixArabic(entry.full ? QStringLiteral("مرتجع كامل") : QStringLiteral("مرتجع جزئي")),
                        SmartFormatter::formatTimeOnly(entry.at),
                        SmartFormatter::formatDate(entry.sale.date),
                        customerName(entry.sale, input),
                        fixArabic(entry.sale.displayInvoiceNumber())};
  return rows;
}

QList<QStringList> purchaseRows(const DailySummaryInput& input) {
  QList<QStringList> rows;
  // The same layout as the sales rows without the payment type, so there are six cells here
  // against seven there.
  for (const PurchaseModel& purchase : input.purchases)
    rows << QStringList{remaining(purchase.total, purchase.amountPaid),
                        SmartFormatter::format(purchase.amountPaid),
                        SmartFormatter::format(purchase.total),
                        SmartFormatter::formatTimeOnly(purchase.date),
                        fixArabic(personName(purchase.supplierId, input.supplierNames, QStringLiteral("مورد نقدي"),
                                             QStringLiteral("مورد"))),
                        fixArabic(purchase.displayInvoiceNumber())};
  return rows;
}

QList<QStringList> expenseRows(const DailySummaryInput& input, const ReportBlocks& blocks) {
  QList<QStringList> rows;
  for (const ExpenseModel& expense : input.expenses)
    rows << QStringList{SmartFormatter::formatTimeOnly(expense.date), fixArabic(blocks.money(expense.amount)),
                        fixArabic(expense.title), fixArabic(expense.category)};
  return rows;
}

QList<QStringList> vaultRows(const DailySummaryInput& input, const ReportBlocks& blocks) {
  QList<QStringList> rows;
  for (const VaultTransactionModel& row : input.vaultRows) {
    const auto [label, incoming] = DailySummaryReport::vaultLabel(row);
    // The sign comes from the label's direction and not from the stored amount, which is why the
    // amount is made absolute first: a withdrawal of 50 prints as -50 whether it is stored as 50
    // or -50, and an earned discount stored as -25 prints as +25.
    rows << QStringList{SmartFormatter::formatTimeOnly(row.date),
                        fixArabic(QLatin1Char(incoming ? '+' : '-') + blocks.money(std::abs(row.amount))),
                        fixArabic(label), fixArabic(row.title)};
  }
  return rows;
}

}  // namespace

Document DailySummaryReport::layOut(const DocumentResources& resources, const DailySummaryInput& input) {
  const ReportBlocks blocks(resources);
  const QString day = SmartFormatter::formatDate(input.day);
  QList<BlockPtr> body;
  // Appends to the shared body, so the order of the calls below is the order on the page. The gap
  // goes in only when something is already there, which keeps the first section free of space
  // above it.
  const auto section = [&](const QString& title, const BlockPtr& content) {
    if (!body.isEmpty()) body << GapBlock::vertical(16);
    body << blocks.sectionTitle(title) << GapBlock::vertical(8) << content;
  };
  // The column count is taken from the headers, so a row must carry exactly as many cells. An
  // empty list gives the note in place of a table with nothing but headers.
  const auto table = [&blocks](const QStringList& headers, const QList<QStringList>& rows, const QString& empty) {
    if (rows.isEmpty()) return blocks.note(empty, 9, QColor(0x61, 0x61, 0x61));
    return blocks.table(QList<TableColumn>(headers.size(), TableColumn::widest()), headers, rows, kDetailLook);
  };

  section(QStringLiteral("الملخص المالي لليوم (") + day + QLatin1Char(')'),
          blocks.table(QList<TableColumn>(2, TableColumn::widest()),
                       {QStringLiteral("القيمة"), QStringLiteral("البيان")}, summaryRows(input, blocks), kSummaryLook));
  section(
      QStringLiteral("فواتير المبيعات (%1 فاتورة)").arg(input.sales.size()),
      table({QStringLiteral("المتبقي"), QStringLiteral("المدفوع"), QStringLiteral("الإجمالي"), QStringLiteral("النوع"),
             QStringLiteral("الوقت"), QStringLiteral("العميل"), QStringLiteral("رقم الفاتورة")},
            saleRows(input), QStringLiteral("لا توجد فواتير مبيعات مسجلة في هذا اليوم")));
  // The only section that is left out when its list is empty, so its empty text can stay blank:
  // the table helper does not reach it.
  if (!input.returns.isEmpty())
    section(QStringLiteral("مرتجعات اليوم (%1 فاتورة)").arg(input.returns.size()),
            table({QStringLiteral("القيمة المرتجعة"), QStringLiteral("النوع"), QStringLiteral("وقت الإرجاع"),
                   QStringLiteral("تاريخ الفاتورة"), QStringLiteral("العميل"), QStringLiteral("رقم الفاتورة")},
                  returnRows(input), {}));
  section(QStringLiteral("فواتير المشتريات (%1 فاتورة)").arg(input.purchases.size()),
          table({QStringLiteral("المتبقي"), QStringLiteral("المدفوع"), QStringLiteral("الإجمالي"),
                 QStringLiteral("الوقت"), QStringLiteral("المورد"), QStringLiteral("رقم الفاتورة")},
                purchaseRows(input), QStringLiteral("لا توجد فواتير مشتريات مسجلة في هذا اليوم")));
  section(QStringLiteral("المصروفات اليومية (%1 بند)").arg(input.expenses.size()),
          table({QStringLiteral("الوقت"), QStringLiteral("المبلغ"), QStringLiteral("البيان / الوصف"),
                 QStringLiteral("التصنيف")},
                expenseRows(input, blocks), QStringLiteral("لا توجد مصروفات مسجلة في هذا اليوم")));
  section(QStringLiteral("حركات الخزينة (%1 حركة)").arg(input.vaultRows.size()),
          table({QStringLiteral("الوقت"), QStringLiteral("المبلغ"), QStringLiteral("النوع"), QStringLiteral("البيان")},
                vaultRows(input, blocks), QStringLiteral("لا توجد حركات خزينة مسجلة في هذا اليوم")));

  // Counts sales, purchases and expenses only, as its label says: 3, 2 and 1 print 6, however many
  // returns or vault rows there are.
  const int operations = int(input.sales.size() + input.purchases.size() + input.expenses.size());
  DocumentSection pages =
      blocks.pages({.title = QStringLiteral("تقرير اليومية المفصل"),
                    .subtitle = QStringLiteral("يوم: ") + day,
                    .partyLabel = QStringLiteral("عدد الفواتير والمصروفات"),
                    .partyName = QString::number(operations),
                    .dateLabel = QStringLiteral("تاريخ التصدير"),
                    .dateValue = SmartFormatter::formatDateTime(DateTime::fromQDateTime(Clock::now()))});
  pages.body = body;
  // The name carries the journal's day and not the time of export, so exporting the same day again
  // gives the same name. Month and day are not padded: 5 March 2024 ends in 2024_3_5.
  const QDate date = input.day.toQDateTime().date();
  return Document{QStringLiteral("Daily_Summary_%1_%2_%3").arg(date.year()).arg(date.month()).arg(date.day()), {pages}};
}
