/*
 * Lays out the analytics, daily summary and supplier profit reports from hand-built input, renders
 * them to PDF and looks for the expected phrases in the text read back. Small builders in the
 * unnamed namespace supply records with fixed dates and numbers, so the expected texts can be
 * worked out by hand. The clock is fixed and the document resources are loaded once before the
 * tests, which then share them. Table-driven tests check the percentage, discount and quantity
 * rules directly, without a PDF.
 */
#include <QtTest>

#include "core/clock.h"
#include "document_fixture.h"
#include "pdf_probe.h"
#include "services/documents/layout/document_renderer.h"
#include "services/documents/reports/analytics_report.h"
#include "services/documents/reports/daily_summary_report.h"
#include "services/documents/reports/supplier_profit_report.h"

using OptionalText = std::optional<QString>;

namespace {
// Dereferences the parse result unchecked, so the text must be a valid date and time.
DateTime at(const char16_t* text) {
  return *DateTime::parse(text);
}

PersonModel person(const QString& name, double balance) {
  PersonModel p;
  p.name = name;
  p.balance = balance;
  return p;
}

// Without an expiry the product has no date at all, which is how the low-stock example below is
// built.
ProductModel product(const QString& name, double stock, std::optional<DateTime> expiry = {}) {
  ProductModel p;
  p.name = name;
  p.stock = stock;
  p.expiryDate = expiry;
  return p;
}

// Sales share the id, serial 17 and prefix AB, and so print as AB-17 unless a test changes them;
// leaving out the customer makes a sale to an unnamed buyer.
SaleModel sale(double total, double paid, const QString& type, std::optional<QString> customer = {}) {
  SaleModel s;
  s.id = QStringLiteral("5a1e0000-0000-4000-8000-000000000001");
  s.serialNumber = 17;
  s.devicePrefix = QStringLiteral("AB");
  s.total = total;
  s.amountPaid = paid;
  s.paymentType = type;
  s.customerId = std::move(customer);
  s.date = at(u"2026-03-07T09:30:00");
  return s;
}

// The amount keeps its sign, which matters for discount rows: a negative one counts as earned
// whatever its title.
VaultTransactionModel vaultRow(double amount, const QString& type, const QString& title = QStringLiteral("حركة")) {
  VaultTransactionModel row;
  row.amount = amount;
  row.type = type;
  row.title = title;
  row.date = at(u"2026-03-07T11:00:00");
  return row;
}

// Checked against both the empty and the full period, so a section that disappears when it has no
// data fails the test.
const QStringList kAnalyticsTitles{"ملخص المبيعات والأرباح",
                                   "ملخص المشتريات",
                                   "قيمة المخزون الحالية",
                                   "المصروفات (حسب الفئة)",
                                   "ملخص حركة الخزينة",
                                   "المنتجات الأكثر مبيعا (أعلى 10)",
                                   "المنتجات الأكثر ربحية (أعلى 10)",
                                   "أكبر العملاء مبيعا وتدينا (أعلى 10)",
                                   "الموردين والمديونيات (أعلى 10)",
                                   "تنبيهات المخزون"};
}  // namespace

// The reports centre's documents: every section and empty text of an empty and a full period, read back from real
// PDFs.
class AnalyticsReportsTest : public QObject {
  Q_OBJECT

  FixedDocumentSettings m_settings;
  // Receives the address of m_settings and is declared after it, so the settings outlive the
  // service.
  PdfService m_service{nullptr, &m_settings, nullptr};
  DocumentResources m_resources;

  QString wordsOf(const Document& document) { return PdfProbe(DocumentRenderer::render(document)).text(); }
  // Parentheses come out mirrored around right-to-left words: they are left out of the comparison.
  static void verifyWords(QString text, const QStringList& words) {
    // Removed from the text and from the expected phrases alike, so phrases can be written with
    // their parentheses. The phrase that was not found becomes the failure message.
    static const QRegularExpression parentheses(QStringLiteral("[()]"));
    text.remove(parentheses);
    for (const QString& each : words)
      QVERIFY2(PdfProbe::containsWords(text, QString(each).remove(parentheses)), qPrintable(each));
  }

 private slots:
  void initTestCase() {
    // A fixed time keeps the documents independent of the day the tests run.
    Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(10, 30)));
    m_resources = awaitTask(m_service.loadResources());
    m_resources.branding.shopName = QStringLiteral("سوبر ماركت النور");
  }
  // Gives the real time back, so the fixed one does not outlast these tests.
  void cleanupTestCase() { Clock::reset(); }

  void share_data() {
    QTest::addColumn<double>("part");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("a quarter") << 250.0 << 1000.0 << "25.0%";
    QTest::newRow("nothing of it") << 0.0 << 1000.0 << "0.0%";
    // A zero total gives 0.0% instead of a division by zero.
    QTest::newRow("no total") << 40.0 << 0.0 << "0.0%";
    QTest::newRow("a third") << 1.0 << 3.0 << "33.3%";
  }
  void share() {
    QFETCH(double, part);
    QFETCH(double, total);
    QFETCH(QString, text);
    // Both reports have their own percentage function, and the same table holds them to the same
    // rounding: 1 of 3 is 33.3%.
    QCOMPARE(AnalyticsReport::share(part, total), text);
    QCOMPARE(SupplierProfitReport::margin(part, total), text);
  }

  // An empty period prints every section with its empty text, the customers' section too.
  void anEmptyPeriodPrintsEverySection() {
    // Default input has no period label, and the report then prints the text for all times.
    const QString text = wordsOf(AnalyticsReport::layOut(m_resources, AnalyticsReportInput{}));
    verifyWords(text, kAnalyticsTitles);
    verifyWords(text, {"الفترة كل الأوقات", "لا توجد مصروفات مسجلة لهذه الفترة.",
                       "لا توجد مبيعات للمنتجات في هذه الفترة.", "لا توجد أرباح للمنتجات في هذه الفترة.",
                       "لا توجد مديونيات للموردين.", "المخزون سليم، لا توجد تنبيهات.", "لا توجد بيانات للعملاء."});
  }

  // A full period: figures, shares, the ranked lists cut to their titles' cap, and both alert notes.
  void aFullPeriodPrintsItsFigures() {
    // The figures are chosen so that derived ones can be checked: expenses 750 and 250 of 1000
    // give 75.0% and 25.0%, stock worth 1000 at sale and 800 at cost gives an expected profit of
    // 200, and deposits of 100 less withdrawals of 400 give -300. One product stands in both alert
    // lists, to bring out both notes.
    AnalyticsReportInput input{.periodLabel = QStringLiteral("هذا الشهر"),
                               .cashSales = 6000,
                               .creditSales = 3000,
                               .totalSales = 9500,
                               .totalExpenses = 1000,
                               .netProfit = -250,
                               .salesCount = 42,
                               .inventoryCostValue = 800,
                               .inventorySaleValue = 1000,
                               .expensesByCategory = {{"إيجارات", 750}, {"كهرباء", 250}},
                               .totalDeposits = 100,
                               .totalWithdrawals = 400,
                               .topCustomers = {person("أحمد علي", 320)},
                               .suppliersWithDebt = {person("شركة النيل", 1500)},
                               .lowStockProducts = {product("سكر الأسرة", 4)},
                               .nearExpiryProducts = {product("سكر الأسرة", 4, at(u"2025-03-07T00:00:00"))},
                               .lowStockThreshold = 5};
    // Names run from b, sold 1, to m, sold 12, in rising order. The report therefore has to sort
    // before it cuts to ten, which leaves m down to d; taking the first ten as given would keep b
    // and c.
    for (int i = 1; i <= 12; ++i)
      input.topSellingProducts << std::pair{QStringLiteral("صنف ") + QChar('a' + i), double(i)};
    const PdfProbe pdf(DocumentRenderer::render(AnalyticsReport::layOut(m_resources, input)));
    const QString text = pdf.text();
    verifyWords(text, kAnalyticsTitles);
    verifyWords(text, {"الفترة المحددة هذا الشهر", "المبيعات النقدية 6,000", "عدد العمليات 42", "إيجارات 750 75.0%",
                       "كهرباء 250 25.0%", "الربح المتوقع 200", "صافي حركة الفترة", "صنف m", "صنف d", "أحمد علي 320",
                       "شركة النيل 1,500", "قاربت على النفاد الحد 5", "صلاحية قريبة", "2025-3-7", "4"});
    // The minus sign may come out on either side of the number when right-to-left text is
    // extracted, so both forms are accepted.
    QVERIFY(text.contains("250-") || text.contains("-250"));
    QVERIFY(text.contains("300-") || text.contains("-300"));
    // Twelve sold, ten printed: the two slowest are left out.
    QVERIFY(!PdfProbe::containsWords(text, "صنف b"));
    QVERIFY(!PdfProbe::containsWords(text, "صنف c"));
    const int pages = pdf.pageCount();
    // One picture is expected for each page of the document.
    QCOMPARE(pdf.savePictures(picturesFolder(), "analytics").size(), pages);
  }

  // Discount rows are earned when their title says so or their amount is negative, else allowed; the other book
  // entries and the cash rows are no discount.
  void theDayDiscounts_data() {
    QTest::addColumn<QList<VaultTransactionModel>>("rows");
    QTest::addColumn<double>("earned");
    QTest::addColumn<double>("allowed");
    // The discount of 30 is positive, so its title alone makes it earned; the negative expense
    // shows that a minus sign counts only on discount rows.
    QTest::newRow("with cash rows") << QList<VaultTransactionModel>{vaultRow(200, "sale"), vaultRow(-50, "expense"),
                                                                    vaultRow(30, "discount", "خصم مكتسب")}
                                    << 30.0 << 0.0;
    // Here the sign decides: -20 is earned and reported as 20, while 15 is allowed. The debt
    // increase of 500 adds to neither.
    QTest::newRow("book entries only") << QList<VaultTransactionModel>{vaultRow(-20, "discount"),
                                                                       vaultRow(15, "discount"),
                                                                       vaultRow(500, "debt_increase")}
                                       << 20.0 << 15.0;
  }
  void theDayDiscounts() {
    QFETCH(QList<VaultTransactionModel>, rows);
    QFETCH(double, earned);
    QFETCH(double, allowed);
    const DailyDiscounts discounts = DailyDiscounts::of(rows);
    QCOMPARE(discounts.earned, earned);
    QCOMPARE(discounts.allowed, allowed);
  }

  void anEmptyDayPrintsEveryEmptyText() {
    // The day comes from the input and not from the fixed clock, which stands in another year. The
    // title writes the month and day without leading zeros, the printed heading with them.
    const Document document = DailySummaryReport::layOut(m_resources, {at(u"2025-03-07T00:00:00")});
    QCOMPARE(document.title, QStringLiteral("Daily_Summary_2025_3_7"));
    verifyWords(wordsOf(document),
                {"تقرير اليومية المفصل", "يوم 2025-03-07", "الملخص المالي لليوم", "صافي التدفق النقدي الفعلي لليوم 0",
                 "مبيعات 0 - مشتريات 0 - مصروفات 0 - حركات خزينة وتسويات 0", "فواتير المبيعات 0 فاتورة",
                 "لا توجد فواتير مبيعات مسجلة في هذا اليوم", "لا توجد فواتير مشتريات مسجلة في هذا اليوم",
                 "لا توجد مصروفات مسجلة في هذا اليوم", "لا توجد حركات خزينة مسجلة في هذا اليوم"});
  }

  // The summary prints the journal's figures as handed over; the day's sales, and its returns of earlier sales, are
  // listed, each return at its own time and of its own kind.
  void aFullDayListsItsRecords() {
    DailySummaryInput input{
        .day = at(u"2026-03-07T00:00:00"), .totalSales = 880, .cashSales = 580, .creditSales = 300, .netCash = 500};
    // Three ways to print a customer: c1 has an entry in customerNames and prints that name,
    // abcdef99 has none and prints the first four characters of its id, and the last sale has no
    // customer and prints as a cash buyer.
    input.sales = {sale(500, 500, "cash", QStringLiteral("c1")), sale(300, 0, "credit", QStringLiteral("abcdef99")),
                   sale(80, 100, "cash")};
    // Sold on an earlier day, so it is listed for its returns and not among the day's sales.
    SaleModel older = sale(120, 0, "credit", QStringLiteral("c1"));
    older.serialNumber = 9;
    older.date = at(u"2026-03-01T10:00:00");
    older.returnedAt = at(u"2026-03-07T10:15:00");
    older.isReturn = true;
    // Two returns of one sale, one whole and one partial. The second has its own time, 08:40,
    // which differs from the sale's returnedAt of 10:15, so the time must be read from the return.
    // The heading counts returns, hence 2 although both belong to AB-9.
    input.returns = {{older, 120, at(u"2026-03-07T10:15:00"), true}, {older, 45, at(u"2026-03-07T08:40:00"), false}};
    input.customerNames = {{"c1", "أحمد علي"}};
    // Of the two positive discounts, the title makes the 25 earned and leaves the 10 allowed, so
    // both settlement labels must appear.
    input.vaultRows = {vaultRow(500, "sale", "دخل فاتورة"), vaultRow(25, "discount", "خصم مكتسب"),
                       vaultRow(10, "discount", "خصم لعميل")};
    const QString text = wordsOf(DailySummaryReport::layOut(m_resources, input));
    verifyWords(text, {"إجمالي المبيعات 880",
                       "نقدي 580",
                       "آجل 300",
                       "صافي التدفق النقدي الفعلي لليوم 500",
                       "إجمالي الخصم المكتسب",
                       "وفر للمنشأة",
                       "إجمالي الخصم المسموح به",
                       "تنازل للعميل",
                       "أحمد علي",
                       "عميل رقم abcd",
                       "عميل نقدي",
                       "AB-17",
                       "دخل مبيعات",
                       "خصم مكتسب (تسوية غير نقدية)",
                       "خصم مسموح به (تسوية غير نقدية)",
                       "09:30",
                       "مرتجعات اليوم (2 فاتورة)",
                       "AB-9",
                       "مرتجع كامل",
                       "10:15",
                       "مرتجع جزئي",
                       "08:40",
                       "2026-03-01"});
  }

  void quantity_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<OptionalText>("unit");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 12.0 << OptionalText("قطعة") << "12 قطعة";
    // A fraction is padded to two decimals, while a whole number prints none.
    QTest::newRow("fraction") << 2.5 << OptionalText("كجم") << "2.50 كجم";
    // Without a unit the number stands alone, with no space after it.
    QTest::newRow("no unit") << 3.0 << OptionalText() << "3";
  }
  void quantity() {
    QFETCH(double, value);
    QFETCH(OptionalText, unit);
    QFETCH(QString, text);
    QCOMPARE(SupplierProfitReport::quantity(value, unit), text);
  }

  // The totals are those of the listed groups; each group prints its margin and its products.
  void theSupplierReportTotalsTheGroupsItLists() {
    // With no groups the count, the empty text and the zero sales total must follow one another in
    // this order.
    QVERIFY(PdfProbe::containsWords(wordsOf(SupplierProfitReport::layOut(m_resources, {"هذا الشهر", {}})),
                                    "عدد المجموعات 0 لا توجد مبيعات مسجلة في هذه الفترة إجمالي المبيعات 0"));
    // Quantity 12, sales 600 and profit 150: the margin is 150 / 600 = 25.0%, and the 37.5 looked
    // for below is (600 - 150) / 12.
    const SupplierSalesReportGroup nile{
        "s1", "شركة النيل", "0225551234", {{"شاي العروسة", {}, {}, "علبة", 12, 600, 150}}};
    // A group without a supplier, with no sales value and a loss of 5. Its margin prints as 0.0%
    // because there is nothing to divide by.
    const SupplierSalesReportGroup none{{}, "بدون مورد", {}, {{"خبز بلدي", {}, {}, {}, 10.6, 0, -5}}};
    const QString text = wordsOf(SupplierProfitReport::layOut(m_resources, {"هذا الشهر", {nile, none}}));
    // The loss lowers the total profit, 150 - 5 = 145. The quantities add up to 12 + 10.6 = 22.6
    // and print as 23 in the total, while the product's own row keeps 10.60.
    verifyWords(text, {"الفترة هذا الشهر", "عدد المجموعات 2", "إجمالي المبيعات 600", "إجمالي الأرباح 145", "23 قطعة",
                       "شركة النيل", "0225551234", "25.0%", "12 علبة", "بدون مورد", "0.0%", "10.60", "37.5"});
  }
};

// Creates a GUI application, unlike the guiless variant, because Qt's fonts and text layout need
// one.
QTEST_MAIN(AnalyticsReportsTest)
#include "tst_analytics_reports.moc"
