/*
 * Lays out the overall business report: sales and profit, purchases, stock value, expenses by
 * category, cash movement, leading products, customers and suppliers, and stock alerts. layOut
 * turns each part into rows of text, and its local helpers make a table of them, or a note when a
 * list is empty, and append title and content to one shared body. The order of those calls is
 * therefore the order on the page. Most figures are printed as handed over; the percentages, two
 * differences and the ranking of products are worked out here.
 */
#include "services/documents/reports/analytics_report.h"

#include <algorithm>

#include "core/clock.h"
#include "core/utils/formatters.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/blocks/report_blocks.h"
#include "services/documents/layout/gap_block.h"

namespace {
// The analytics tables read from the right: label first, value after it.
const ReportTableLook kLook{.gridColor = QColor(0xE0, 0xE0, 0xE0), .bodyAtStart = true};

// Sorts its own copy by value, largest first, and cuts it to kTopCount; a shorter list comes back
// whole. The sort is stable, so equal values keep their incoming order: A 5, B 9, C 9 becomes B,
// C, A.
QList<std::pair<QString, double>> ranked(QList<std::pair<QString, double>> entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return entries.mid(0, AnalyticsReport::kTopCount);
}

// The date is added only when the product has one, as year-month-day without leading zeros, for
// example (2030-3-7). Brackets and hyphens are among the characters fixArabic keeps, so the note
// survives it.
QString expiryNote(const ProductModel& product) {
  QString note = QStringLiteral("صلاحية قريبة");
  if (product.expiryDate) {
    const QDate date = product.expiryDate->toQDateTime().date();
    note += QStringLiteral(" (%1-%2-%3)").arg(date.year()).arg(date.month()).arg(date.day());
  }
  return note;
}
}  // namespace

// A total of zero or less gives a share of 0 instead of a division by zero. With part 25 and total
// 200 the result is 25 / 200 * 100 = 12.5, followed by the percent sign.
QString AnalyticsReport::share(double part, double total) {
  return SmartFormatter::formatFixed(total > 0 ? part / total * 100 : 0, 1) + QLatin1Char('%');
}

Document AnalyticsReport::layOut(const DocumentResources& resources, const AnalyticsReportInput& input) {
  const ReportBlocks blocks(resources);
  const auto money = [&blocks](double amount) { return fixArabic(blocks.money(amount)); };
  // Columns are named in reading order, the first at the right edge.
  const auto table = [&blocks](QStringList headers, const QList<QStringList>& rows) {
    // The table block receives its columns from the left, so headings and cells are both turned
    // round: category, amount, share is handed over as share, amount, category. Reversing just one
    // of the two would put values under the wrong headings.
    std::reverse(headers.begin(), headers.end());
    QList<QStringList> reversed;
    for (QStringList row : rows) {
      std::reverse(row.begin(), row.end());
      reversed << row;
    }
    // The number of columns is taken from the headings and all get the same kind of width, so each
    // row needs exactly as many cells as there are headings.
    return blocks.table(QList<TableColumn>(headers.size(), TableColumn::widest()), headers, reversed, kLook);
  };
  const QStringList figureHeader{QStringLiteral("البيان"), QStringLiteral("القيمة")};
  QList<BlockPtr> body;
  // Appends to body, so a call's position in layOut fixes the part's place in the report. A
  // gapAfter of 0 adds no block, which is how the last part ends without trailing space.
  const auto section = [&](const QString& title, const BlockPtr& content, qreal gapAfter) {
    body << blocks.sectionTitle(title) << GapBlock::vertical(10) << content;
    if (gapAfter > 0) body << GapBlock::vertical(gapAfter);
  };
  // Chooses the note over a table with headings and no rows. The fixed summaries call table
  // directly because their rows are always present.
  const auto listOrEmpty = [&](const QStringList& headers, const QList<QStringList>& rows, const QString& empty) {
    return rows.isEmpty() ? blocks.note(empty, 10) : table(headers, rows);
  };

  section(QStringLiteral("ملخص المبيعات والأرباح"),
          table(figureHeader, {{fixArabic(QStringLiteral("المبيعات النقدية")), money(input.cashSales)},
                               {fixArabic(QStringLiteral("المبيعات الآجلة")), money(input.creditSales)},
                               {fixArabic(QStringLiteral("إجمالي المبيعات")), money(input.totalSales)},
                               {fixArabic(QStringLiteral("إجمالي المصروفات")), money(input.totalExpenses)},
                               {fixArabic(QStringLiteral("صافي الربح")), money(input.netProfit)},
                               {fixArabic(QStringLiteral("عدد العمليات")), QString::number(input.salesCount)}}),
          20);
  section(QStringLiteral("ملخص المشتريات"),
          table(figureHeader, {{fixArabic(QStringLiteral("المشتريات النقدية")), money(input.cashPurchases)},
                               {fixArabic(QStringLiteral("المشتريات الآجلة")), money(input.creditPurchases)},
                               {fixArabic(QStringLiteral("إجمالي المشتريات")), money(input.totalPurchases)},
                               {fixArabic(QStringLiteral("عدد الفواتير")), QString::number(input.purchasesCount)}}),
          20);
  // Expected profit is the stock at sale price less the stock at cost: 1200 against 900 gives 300.
  // It turns negative when the stock is priced below its cost.
  section(QStringLiteral("قيمة المخزون الحالية"),
          table(figureHeader, {{fixArabic(QStringLiteral("قيمة المخزون بالتكلفة")), money(input.inventoryCostValue)},
                               {fixArabic(QStringLiteral("قيمة المخزون بسعر البيع")), money(input.inventorySaleValue)},
                               {fixArabic(QStringLiteral("الربح المتوقع")),
                                money(input.inventorySaleValue - input.inventoryCostValue)}}),
          30);

  QList<QStringList> categories;
  // Each share is measured against input.totalExpenses, not against the sum of the listed
  // categories, so the column adds up to about 100% only when the two agree.
  for (const auto& [category, amount] : input.expensesByCategory)
    categories << QStringList{fixArabic(category), money(amount), share(amount, input.totalExpenses)};
  section(QStringLiteral("المصروفات (حسب الفئة)"),
          listOrEmpty({QStringLiteral("الفئة"), QStringLiteral("المبلغ"), QStringLiteral("النسبة المئوية")}, categories,
                      QStringLiteral("لا توجد مصروفات مسجلة لهذه الفترة.")),
          30);
  section(QStringLiteral("ملخص حركة الخزينة"),
          table(figureHeader,
                {{fixArabic(QStringLiteral("إجمالي الإيداعات")), money(input.totalDeposits)},
                 {fixArabic(QStringLiteral("إجمالي السحوبات")), money(input.totalWithdrawals)},
                 {fixArabic(QStringLiteral("صافي حركة الفترة")), money(input.totalDeposits - input.totalWithdrawals)}}),
          30);

  // The number in the headings comes from the same constant that cuts the lists, so the two cannot
  // drift apart.
  const QString top = QStringLiteral(" (أعلى %1)").arg(kTopCount);
  QList<QStringList> selling;
  for (const auto& [name, quantity] : ranked(input.topSellingProducts))
    selling << QStringList{fixArabic(name), SmartFormatter::format(quantity)};
  section(QStringLiteral("المنتجات الأكثر مبيعاً") + top,
          listOrEmpty({QStringLiteral("المنتج"), QStringLiteral("الكمية المباعة")}, selling,
                      QStringLiteral("لا توجد مبيعات للمنتجات في هذه الفترة.")),
          30);
  QList<QStringList> profitable;
  for (const auto& [name, profit] : ranked(input.topProfitableProducts))
    profitable << QStringList{fixArabic(name), money(profit)};
  section(QStringLiteral("المنتجات الأكثر ربحية") + top,
          listOrEmpty({QStringLiteral("المنتج"), QStringLiteral("صافي الربح")}, profitable,
                      QStringLiteral("لا توجد أرباح للمنتجات في هذه الفترة.")),
          30);
  // Unlike ranked, this takes the first kTopCount persons in the order received and does not sort,
  // so whoever fills the input decides who counts as leading. It serves both customers and
  // suppliers.
  const auto people = [&money](const QList<PersonModel>& persons) {
    QList<QStringList> rows;
    for (const PersonModel& person : persons.mid(0, kTopCount))
      rows << QStringList{fixArabic(person.name), money(person.balance)};
    return rows;
  };
  section(QStringLiteral("أكبر العملاء مبيعاً وتديناً") + top,
          listOrEmpty({QStringLiteral("اسم العميل"), QStringLiteral("المديونية (له/عليه)")}, people(input.topCustomers),
                      QStringLiteral("لا توجد بيانات للعملاء.")),
          30);
  section(QStringLiteral("الموردين والمديونيات") + top,
          listOrEmpty({QStringLiteral("اسم المورد"), QStringLiteral("المديونية")}, people(input.suppliersWithDebt),
                      QStringLiteral("لا توجد مديونيات للموردين.")),
          30);

  // Low stock comes first, then near expiry, in one table. Each list is cut to kAlertCount
  // separately, so the table can hold twice that many rows, and a product in both lists appears
  // twice with a different note. One threshold is quoted for all low-stock rows.
  QList<QStringList> alerts;
  for (const ProductModel& product : input.lowStockProducts.mid(0, kAlertCount)) {
    alerts << QStringList{fixArabic(product.name), SmartFormatter::formatQuantity(product.stock),
                          fixArabic(QStringLiteral("قاربت على النفاد (الحد: %1)").arg(input.lowStockThreshold))};
  }
  for (const ProductModel& product : input.nearExpiryProducts.mid(0, kAlertCount))
    alerts << QStringList{fixArabic(product.name), SmartFormatter::formatQuantity(product.stock),
                          fixArabic(expiryNote(product))};
  section(QStringLiteral("تنبيهات المخزون (نواقص ومقاربة للانتهاء)"),
          listOrEmpty({QStringLiteral("المنتج"), QStringLiteral("الكمية المتاحة"), QStringLiteral("الحالة / الملاحظة")},
                      alerts, QStringLiteral("المخزون سليم، لا توجد تنبيهات.")),
          0);

  // The report concerns no single customer or supplier, so the frame's party fields carry the
  // print time instead. Without a period label the subtitle states that all times are covered.
  DocumentSection pages =
      blocks.pages({.title = QStringLiteral("تقرير النظام الشامل"),
                    .subtitle = input.periodLabel ? QStringLiteral("الفترة المحددة: ") + *input.periodLabel
                                                  : QStringLiteral("الفترة: كل الأوقات"),
                    .partyLabel = QStringLiteral("تاريخ الطباعة"),
                    .partyName = SmartFormatter::formatDateTime(DateTime::fromQDateTime(Clock::now()))});
  pages.body = body;
  return Document{QStringLiteral("analytics_report_") + ReportBlocks::stamp(), {pages}};
}
