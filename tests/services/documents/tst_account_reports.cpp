#include <QtTest>

#include "core/clock.h"
#include "core/utils/formatters.h"
#include "document_fixture.h"
#include "pdf_probe.h"
#include "services/documents/layout/document_renderer.h"
#include "services/documents/reports/account_statement_report.h"
#include "services/documents/reports/detailed_invoices_report.h"

namespace {
DateTime at(const char16_t* text) {
  return *DateTime::parse(text);
}

PersonModel person(const QString& name, const QString& phone = {}) {
  PersonModel p;
  p.name = name;
  p.phone = phone;
  return p;
}

// The Part's example: opening 100, an invoice raising the balance by 250, a payment lowering it by 200.
AccountStatement example(QList<StatementReturnModel> returns = {}) {
  QList<StatementItemModel> items{*AccountStatements::line(at(u"2026-03-02T10:00:00"), QStringLiteral("فاتورة رقم 12"),
                                                           StatementKinds::kInvoice, 250),
                                  *AccountStatements::line(at(u"2026-03-05T10:00:00"), QStringLiteral("دفعة نقدية"),
                                                           StatementKinds::kPayment, -200)};
  return AccountStatements::build(100, items, std::move(returns), std::nullopt);
}

qreal leftmostWord(const PdfProbe& pdf, int page) {
  qreal left = 1000;
  for (const auto& [word, box] : pdf.wordBoxes(page)) left = std::min(left, box.left());
  return left;
}

SaleWithLines sale(const QString& id, int lines, double total, double paid) {
  SaleWithLines invoice;
  invoice.sale.id = id;
  invoice.sale.date = at(u"2026-03-04T12:15:00");
  invoice.sale.total = total;
  invoice.sale.amountPaid = paid;
  for (int i = 0; i < lines; ++i) {
    SaleItemModel line;
    line.productName = QStringLiteral("صنف رقم %1").arg(i + 1);
    line.quantity = 3;
    line.price = 2.5;
    invoice.lines << line;
  }
  return invoice;
}
}  // namespace

// The account documents: statements end on the recalculated balance, detailed invoices run over pages in their
// frames.
class AccountReportsTest : public QObject {
  Q_OBJECT

  FixedDocumentSettings m_settings;
  PdfService m_service{nullptr, &m_settings, nullptr};
  DocumentResources m_resources;

 private slots:
  void initTestCase() {
    Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(10, 30)));
    m_resources = awaitTask(m_service.loadResources());
    m_resources.branding.shopName = QStringLiteral("سوبر ماركت النور");
  }
  void cleanupTestCase() { Clock::reset(); }

  // Both statements print running balances 350 and 150 and the summary 100 / 250 / 200 / 150, each with its own
  // labels for the side that raises its balance.
  void theStatementPrintsRunningBalances_data() {
    QTest::addColumn<bool>("isSupplier");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("customer") << false
                              << QStringList{"كشف حساب عميل", "العميل أحمد علي", "رصيد سابق 100", "إجمالي عليه 250",
                                             "إجمالي له 200", "رصيد نهائي 150",  "عليه مدين",     "كشف حساب شامل"};
    QTest::newRow("supplier") << true
                              << QStringList{"كشف حساب مورد",   "المورد أحمد علي", "رصيد سابق 100", "إجمالي له 250",
                                             "إجمالي عليه 200", "رصيد نهائي 150",  "له دائن"};
  }
  void theStatementPrintsRunningBalances() {
    QFETCH(bool, isSupplier);
    QFETCH(QStringList, words);
    const Document document = AccountStatementReport::layOut(
        m_resources, {.person = person("أحمد علي", "01001234567"), .isSupplier = isSupplier, .statement = example()});
    QCOMPARE(document.title, isSupplier ? QStringLiteral("Supplier_Statement_أحمد_علي")
                                        : QStringLiteral("Customer_Statement_أحمد_علي"));
    const PdfProbe pdf(DocumentRenderer::render(document));
    const QString text = pdf.text();
    for (const QString& each : words) QVERIFY2(PdfProbe::containsWords(text, each), qPrintable(each));
    // The lines table's running balances, beside the amounts of their lines.
    const QRectF after250 = pdf.boxOf(1, "350");
    const QRectF after200 = pdf.boxOf(1, "150");
    QVERIFY(!after250.isNull() && !after200.isNull());
    QVERIFY(qAbs(pdf.boxOf(1, "2026-03-02").center().y() - after250.center().y()) < 3);
    QVERIFY(!PdfProbe::containsWords(text, "سجل المرتجعات"));
    QVERIFY(qAbs(leftmostWord(pdf, 1) - 16) < 2);
  }

  // A period prints its dates; the returns section comes only with returns, after the lines.
  void aPeriodAndItsReturns() {
    StatementReturnModel returned{at(u"2026-03-06T09:00:00"), QStringLiteral("A1B2C3D4"),
                                  QStringLiteral("مرتجع فاتورة"), 80, QStringLiteral("خصم من الرصيد")};
    const PdfProbe pdf(
        DocumentRenderer::render(AccountStatementReport::layOut(m_resources, {.person = person("شركة النيل"),
                                                                              .isSupplier = true,
                                                                              .start = at(u"2026-03-01T00:00:00"),
                                                                              .end = at(u"2026-03-31T00:00:00"),
                                                                              .statement = example({returned})})));
    const QString text = pdf.text();
    for (const QString words : {"الفترة من 2026-03-01 إلى 2026-03-31", "سجل المرتجعات والإشعارات الدائنة", "A1B2C3D4",
                                "خصم من الرصيد", "قيمة المرتجع 80"})
      QVERIFY2(PdfProbe::containsWords(text, words), qPrintable(words));
    QVERIFY(pdf.boxOf(1, "A1B2C3D4").top() > pdf.boxOf(1, "350").top());
  }

  // A 60-line invoice continues on the next page with its lines' header row, and its totals follow its last line.
  // Sales are numbered as they print on their invoices (the device's prefix and the serial; the id's start without
  // a serial); a line prints what is still sold, with what went back beside it.
  void aLongInvoiceBlockContinuesOnTheNextPage() {
    SaleWithLines numbered = sale("11111111-aaaa", 2, 12.5, 12.5);
    numbered.sale.serialNumber = 101;
    numbered.sale.devicePrefix = QStringLiteral("AB");
    numbered.lines[1].returnedQuantity = 1;
    CustomerInvoicesInput input{person("أحمد علي", "01001234567"), {numbered, sale("22222222-bbbb", 60, 400, 150)}};
    const Document document = DetailedInvoicesReport::layOutSales(m_resources, input);
    QCOMPARE(document.title, QStringLiteral("Detailed_Sales_Report_أحمد_علي"));
    const PdfProbe pdf(DocumentRenderer::render(document));
    const int pages = pdf.pageCount();
    QVERIFY(pages >= 2);
    const QString first = pdf.text(1);
    for (const QString words :
         {"عدد الفواتير المختارة 2", "فاتورة رقم AB-101", "إجمالي الفاتورة 12.5", "فاتورة رقم 22222222", "3 2.5 7.5"})
      QVERIFY2(PdfProbe::containsWords(first, words), qPrintable(words));
    // The returned quantity stands in parentheses beside the net one, which the extractor mirrors.
    QVERIFY(
        PdfProbe::containsWords(QString(first).remove(QRegularExpression("[()]")), "صنف رقم 2 2 مرتجع 1 2.5 5"));
    // Paid in full: no remainder; the second is owed 250.
    QVERIFY(!PdfProbe::containsWords(first, "المتبقي"));
    QVERIFY(!PdfProbe::containsWords(first, "11111111"));
    for (int page = 2; page <= pages; ++page)
      QVERIFY(PdfProbe::containsWords(pdf.text(page), "الإجمالي السعر الكمية اسم الصنف"));
    QVERIFY(PdfProbe::containsWords(pdf.text(pages), "صنف رقم 60 إجمالي الفاتورة 400 المتبقي 250"));
    QCOMPARE(pdf.savePictures(picturesFolder(), "detailed_sales").size(), pages);
    QVERIFY(qAbs(leftmostWord(pdf, 1) - 30) < 2);
  }

  // A purchase is numbered by its reference, else its id's start in capitals; the supplier's report has 16 pt
  // margins.
  void purchasesAreNumberedByTheirReference() {
    PurchaseWithLines referenced;
    referenced.purchase.id = QStringLiteral("abcdef12-3456");
    referenced.purchase.referenceNumber = QStringLiteral("INV-77");
    referenced.purchase.total = 90;
    referenced.purchase.amountPaid = 40;
    PurchaseWithLines bare = referenced;
    bare.purchase.referenceNumber.reset();
    const PdfProbe pdf(DocumentRenderer::render(
        DetailedInvoicesReport::layOutPurchases(m_resources, {person("شركة النيل"), {referenced, bare}})));
    const QString text = pdf.text();
    for (const QString words :
         {"تقرير مشتريات مفصل", "فاتورة رقم INV-77", "فاتورة رقم abcdef12", "صافي الفاتورة 90", "المتبقي علينا 50"})
      QVERIFY2(PdfProbe::containsWords(text, words), qPrintable(words));
    QVERIFY(qAbs(leftmostWord(pdf, 1) - 16) < 2);
  }

  // A statement of many lines, its first and last pages kept as pictures to look at.
  void aLongStatementToLookAt() {
    QList<StatementItemModel> items;
    for (int i = 0; i < 90; ++i) {
      const DateTime date = DateTime::fromQDateTime(QDateTime(QDate(2026, 1, 1).addDays(i), QTime(9, 0)));
      items << *AccountStatements::line(date, QStringLiteral("فاتورة مبيعات رقم %1").arg(i + 1),
                                        StatementKinds::kInvoice, 150 + i);
      items << *AccountStatements::line(date, QStringLiteral("دفعة نقدية"), StatementKinds::kPayment, -120);
    }
    StatementReturnModel returned{at(u"2026-03-06T09:00:00"), QStringLiteral("A1B2C3D4"),
                                  QStringLiteral("مرتجع فاتورة"), 80, QStringLiteral("خصم من الرصيد")};
    const AccountStatement statement = AccountStatements::build(500, items, {returned}, std::nullopt);
    const PdfProbe pdf(DocumentRenderer::render(AccountStatementReport::layOut(
        m_resources, {.person = person("أحمد علي", "01001234567"), .statement = statement})));
    const int pages = pdf.pageCount();
    QVERIFY(pages > 2);
    QVERIFY(PdfProbe::containsWords(pdf.text(pages), SmartFormatter::format(statement.final)));
    QCOMPARE(pdf.savePictures(picturesFolder(), "customer_statement").size(), pages);
  }
};

QTEST_MAIN(AccountReportsTest)
#include "tst_account_reports.moc"
