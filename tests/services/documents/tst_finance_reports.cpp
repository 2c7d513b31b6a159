/*
 * Builds finance reports from hand-made rows, renders them to real PDF bytes and reads the words
 * back with PdfProbe, so the checks cover what is printed and not just the layout objects. The
 * clock is fixed and the resources are loaded once before the tests run, and each report's layOut
 * then takes those shared resources with its own input. Expected figures are worked out by hand
 * from the rows, except where a report must print a figure handed to it.
 */
#include <QtTest>

#include "core/clock.h"
#include "document_fixture.h"
#include "pdf_probe.h"
#include "services/documents/layout/document_renderer.h"
#include "services/documents/reports/balances_report.h"
#include "services/documents/reports/expenses_report.h"
#include "services/documents/reports/history_report.h"
#include "services/documents/reports/vault_report.h"

namespace {
// The parse result is dereferenced unchecked, so pass only a literal that DateTime::parse accepts.
DateTime at(const char16_t* text) {
  return *DateTime::parse(text);
}

// Every row gets the same date, which lies inside the March period of the vault test, so rows
// differ only in amount, title, type and the archived flag.
VaultTransactionModel vaultRow(double amount, const QString& title, const QString& type, bool archived = false) {
  VaultTransactionModel row;
  row.amount = amount;
  row.title = title;
  row.type = type;
  row.isDeleted = archived;
  row.date = at(u"2026-03-04T10:00:00");
  return row;
}

PersonModel person(const QString& name, double balance, const QString& phone = {}) {
  PersonModel p;
  p.name = name;
  p.balance = balance;
  p.phone = phone;
  return p;
}

// Takes the smallest left edge of the page's word boxes. A page without words returns the starting
// value of 1000, which fails a margin check instead of passing it.
qreal leftmostWord(const PdfProbe& pdf, int page) {
  qreal left = 1000;
  for (const auto& [word, box] : pdf.wordBoxes(page)) left = std::min(left, box.left());
  return left;
}
}  // namespace

// The finance lists' reports and the invoice registers, read back from real PDFs.
class FinanceReportsTest : public QObject {
  Q_OBJECT

  FixedDocumentSettings m_settings;
  // Takes the address of m_settings, so it has to stay declared after it: members are built in
  // order and destroyed in reverse.
  PdfService m_service{nullptr, &m_settings, nullptr};
  DocumentResources m_resources;

  QString wordsOf(const Document& document) { return PdfProbe(DocumentRenderer::render(document)).text(); }

 private slots:
  void initTestCase() {
    // With the time held at 9 March 2026, 10:30, nothing a report reads from Clock can change with
    // the day of the run. cleanupTestCase undoes it.
    Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(10, 30)));
    m_resources = awaitTask(m_service.loadResources());
    m_resources.branding.shopName = QStringLiteral("سوبر ماركت النور");
  }
  void cleanupTestCase() { Clock::reset(); }

  void theExpensesAddUp() {
    ExpenseModel rent;
    rent.title = QStringLiteral("إيجار المحل");
    rent.category = QStringLiteral("إيجارات");
    rent.amount = 3000;
    rent.date = at(u"2026-03-01T09:00:00");
    // Copies the category and date of the first expense, so only the title and amount differ. The
    // title of one space must print as "---", and the total is 3000 + 250.5 = 3,250.5.
    ExpenseModel blank = rent;
    blank.title = QStringLiteral(" ");
    blank.amount = 250.5;
    const Document document = ExpensesReport::layOut(m_resources, {{rent, blank}, QStringLiteral("شهر مارس")});
    QVERIFY(document.title.startsWith("Expenses_Report_"));
    const QString text = wordsOf(document);
    for (const QString words : {"تقرير المصروفات", "شهر مارس", "إجمالي العدد 2", "إجمالي المصروفات 3,250.5",
                                "إيجار المحل", "---", "2026-03-01", "250.5"})
      QVERIFY2(PdfProbe::containsWords(text, words), qPrintable(words));
  }

  // Income and expense count only live rows that moved cash; archived rows are listed and marked.
  void theVaultSumsLiveCashRowsOnly() {
    // Income is 200, from the sale alone: the zero deposit adds nothing, and the discount of 40
    // and the archived 500 are left out. Expenses are 150, the withdrawal without its sign. The
    // count of 5 does include the archived row, and 1,234 is the balance passed in, not a sum of
    // the rows.
    const VaultReportInput input{
        {vaultRow(-150, "سحب للبنك", "withdraw"), vaultRow(0, "تسوية", "deposit"), vaultRow(200, "دخل مبيعات", "sale"),
         vaultRow(40, "خصم مكتسب", "discount"), vaultRow(500, "إيداع ملغي", "deposit", true)},
        at(u"2026-03-01T00:00:00"),
        at(u"2026-03-31T00:00:00"),
        1234};
    const QString text = wordsOf(VaultReport::layOut(m_resources, input));
    for (const QString words : {"الفترة من 2026-03-01 إلى 2026-03-31", "إجمالي العمليات 5", "إجمالي الدخل 200",
                                "إجمالي المصروفات 150", "الرصيد الحالي 1,234", "مصروف", "دخل مؤرشف", "500"})
      QVERIFY2(PdfProbe::containsWords(text, words), qPrintable(words));
    QVERIFY(!text.contains("-150"));

    // With no end date the period line is left out altogether, even though a start date is given.
    const QString open = wordsOf(VaultReport::layOut(m_resources, {{}, at(u"2026-03-01T00:00:00"), {}, 0}));
    QVERIFY(!PdfProbe::containsWords(open, "الفترة من"));
  }

  // Balances add up with their signs, phones print as stored, on pages with 30 pt margins.
  void theBalancesAddUpWithTheirSigns() {
    // The total is 100 - 40 = 60; adding sizes without signs would give 140. The closing flag
    // picks the heading: false prints customers, true suppliers.
    const PdfProbe pdf(DocumentRenderer::render(BalancesReport::layOut(
        m_resources, {{person("أحمد علي", 100, "01001234567"), person("منى حسن", -40)}, false})));
    const QString text = pdf.text();
    for (const QString words : {"تقرير أرصدة العملاء", "إجمالي العدد 2", "إجمالي الأرصدة 60", "01001234567"})
      QVERIFY2(PdfProbe::containsWords(text, words), qPrintable(words));
    // The second person has no phone, and that gap must not be filled with the dashes other
    // reports print.
    QVERIFY(!PdfProbe::containsWords(text, "---"));
    // The extractor puts the minus of a right-to-left cell after its digits.
    QVERIFY(text.contains("40-"));
    QVERIFY(qAbs(leftmostWord(pdf, 1) - 30) < 2);
    QVERIFY(PdfProbe::containsWords(wordsOf(BalancesReport::layOut(m_resources, {{}, true})),
                                    "تقرير أرصدة الموردين إجمالي الأرصدة 0"));
  }

  // A long register repeats its header on every page and ends with the totals as the screen counted them.
  void aLongRegisterEndsWithItsTotals() {
    // The totals disagree with the rows on purpose: 81 rows follow, yet the count is 7 and the
    // amounts are 1,500, 1,200 and 300. A report that added up its own rows would fail.
    HistoryReportInput input{QStringLiteral("سجل المبيعات"),
                             QStringLiteral("هذا الشهر - الكل"),
                             QStringLiteral("العميل"),
                             {},
                             7,
                             1500,
                             1200,
                             300};
    for (int i = 0; i < 80; ++i)
      input.rows << HistoryReportRow{QStringLiteral("AB-%1").arg(i + 1),
                                     QStringLiteral("منى"),
                                     QStringLiteral("أحمد علي"),
                                     "100",
                                     "0",
                                     "100",
                                     "2026-03-04"};
    // The empty number and creator of this last row account for the "---" looked for on the last
    // page.
    input.rows << HistoryReportRow{{}, {}, QStringLiteral("مورد"), "1", "2", "3", "2026-03-05"};
    const Document document = HistoryReport::layOut(m_resources, input);
    const PdfProbe pdf(DocumentRenderer::render(document));
    const int pages = pdf.pageCount();
    QVERIFY(pages >= 2);
    for (int page = 1; page <= pages; ++page)
      QVERIFY(PdfProbe::containsWords(pdf.text(page), "رقم الفاتورة تمت بواسطة العميل المدفوع المتبقي الإجمالي"));
    const QString last = pdf.text(pages);
    for (const QString words :
         {"عدد العمليات 7", "إجمالي المبالغ 1,500", "إجمالي المدفوع 1,200", "إجمالي المتبقي 300", "---"})
      QVERIFY2(PdfProbe::containsWords(last, words), qPrintable(words));
    QVERIFY(PdfProbe::containsWords(pdf.text(1), "سجل المبيعات هذا الشهر - الكل"));
  }
};

QTEST_MAIN(FinanceReportsTest)
#include "tst_finance_reports.moc"
