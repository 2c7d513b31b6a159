/*
 * Checks the text rules of vouchers as tables, then lays out vouchers, an expense receipt and
 * purchase documents, renders them to PDF and searches the words read back. Qt Test pairs each
 * slot with its _data slot and runs it once per row. The resources are loaded once before the
 * first test and shared by the layouts built in the tests. Where position matters, word boxes on
 * the page are measured instead of the text. Calls that go straight to VoucherText need neither
 * the resources nor the renderer.
 */
#include <QtTest>

#include "document_fixture.h"
#include "pdf_probe.h"
#include "services/documents/invoices/purchase_document_layout.h"
#include "services/documents/invoices/voucher_document_layout.h"
#include "services/documents/invoices/voucher_text.h"
#include "services/documents/layout/document_renderer.h"
#include "services/rules/unit_formatter.h"

namespace {
using OptionalText = std::optional<QString>;

// Builds a vault movement with a fixed id, date and user, so printed values can be written down as
// literals. The voucher number expected later, 9A8B7C6D, is the first eight characters of this id
// in upper case. The parsed date is dereferenced without a test, so the literal has to stay a
// valid date.
VaultTransactionModel row(double amount, QString title, QString type = QStringLiteral("deposit"),
                          OptionalText notes = {}) {
  VaultTransactionModel r;
  r.id = QStringLiteral("9a8b7c6d-1111-4222-8333-444455556666");
  r.amount = amount;
  r.title = std::move(title);
  r.type = std::move(type);
  r.notes = std::move(notes);
  r.date = *DateTime::parse(u"2026-03-07T09:05:00");
  r.createdByName = QStringLiteral("منى");
  return r;
}

// A line whose returned quantity equals its quantity has nothing left to print; purchaseDocuments
// relies on this with 5 of 5 returned.
PurchaseItemModel purchaseLine(const QString& name, double quantity, double cost, double returned = 0) {
  PurchaseItemModel line;
  line.productName = name;
  line.quantity = quantity;
  line.costPrice = cost;
  line.returnedQuantity = returned;
  return line;
}
}  // namespace

// The purchase documents and the vouchers of money received or paid: their text rules as tables, and the PDFs read
// back.
class PurchaseAndVoucherDocumentsTest : public QObject {
  Q_OBJECT

  FixedDocumentSettings m_settings;
  // Receives the address of m_settings, so it has to be declared after it: members are built in
  // declaration order and destroyed in reverse. The last argument is the presenter, left null
  // because these tests render through the layouts and push no preview.
  PdfService m_service{nullptr, &m_settings, nullptr};
  DocumentResources m_resources;
  UnitFormatter m_units;

  // Goes through the real renderer and reads the finished PDF, so a text that is laid out but
  // never reaches the page fails the test.
  QString wordsOf(const Document& document) { return PdfProbe(DocumentRenderer::render(document)).text(); }

 private slots:
  void initTestCase() {
    // Assigns the whole resources object, so the shop name has to be set after it or it would be
    // overwritten.
    m_resources = awaitTask(m_service.loadResources());
    m_resources.branding.shopName = QStringLiteral("سوبر ماركت النور");
  }

  void statement_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<OptionalText>("party");
    QTest::addColumn<QString>("statement");
    QTest::newRow("no colon") << "إيداع نقدي" << OptionalText() << "إيداع نقدي";
    // The cut is made at the first colon and later ones belong to the text: "مصروف: كهرباء: مارس"
    // gives "كهرباء: مارس".
    QTest::newRow("after the first colon") << "مصروف: كهرباء: مارس" << OptionalText() << "كهرباء: مارس";
    // Two cuts follow each other: the prefix up to the colon goes, then the party's name with its
    // separator, which leaves "دفعة".
    QTest::newRow("party name and hyphen") << "تحصيل: أحمد علي - دفعة" << OptionalText("أحمد علي") << "دفعة";
    QTest::newRow("party name and colon") << "سداد: شركة النيل: فاتورة" << OptionalText("شركة النيل") << "فاتورة";
    // A title that is all prefix gives an empty statement, not the title itself.
    QTest::newRow("nothing after the colon") << "تحصيل:" << OptionalText("أحمد") << "";
  }
  void statement() {
    QFETCH(QString, title);
    QFETCH(OptionalText, party);
    QFETCH(QString, statement);
    QCOMPARE(VoucherText::statement(title, party), statement);
  }

  void invoiceNumber_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<OptionalText>("given");
    QTest::addColumn<OptionalText>("number");
    // The given number 77 is taken although the title carries AB-12; the title is a fallback.
    QTest::newRow("given wins") << "فاتورة مبيعات AB-12" << OptionalText("77") << OptionalText("77");
    QTest::newRow("display number in the title") << "فاتورة مبيعات AB-12" << OptionalText() << OptionalText("AB-12");
    // A given number that is present but empty counts as missing, so the title is searched. The #
    // is dropped and the underscore stays part of the number.
    QTest::newRow("number sign") << "دفعة شراء #P_9" << OptionalText("") << OptionalText("P_9");
    // The dashes stand for "no number" both in the given value and in the title, so the result
    // holds no value instead of "---".
    QTest::newRow("placeholder") << "فاتورة مبيعات ---" << OptionalText("---") << OptionalText();
    // Digits alone are not enough: 500 here is an amount, and without an invoice word in the title
    // it must not be taken for a number.
    QTest::newRow("no invoice word") << "إيداع 500" << OptionalText() << OptionalText();
  }
  void invoiceNumber() {
    QFETCH(QString, title);
    QFETCH(OptionalText, given);
    QFETCH(OptionalText, number);
    QCOMPARE(VoucherText::invoiceNumber(title, given), number);
  }

  void paymentStatement_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("type");
    QTest::addColumn<OptionalText>("number");
    QTest::addColumn<QString>("printed");
    // A general statement is replaced by one naming the invoice. With no number, as in the next
    // row, the sentence ends after the invoice kind instead of printing dashes.
    QTest::newRow("sale with number") << "عملية بيع"
                                      << "sale" << OptionalText("AB-12") << "سداد فاتورة مبيعات AB-12";
    QTest::newRow("purchase placeholder") << "فاتورة ---"
                                          << "purchase" << OptionalText() << "سداد فاتورة مشتريات";
    // The same general statement stays when the type is neither a sale nor a purchase, since there
    // is no invoice to name.
    QTest::newRow("other type kept") << "عملية بيع"
                                     << "deposit" << OptionalText() << "عملية بيع";
    // A statement that says something of its own wins even when an invoice number is at hand.
    QTest::newRow("real statement kept") << "دفعة مقدمة"
                                         << "sale" << OptionalText("1") << "دفعة مقدمة";
  }
  void paymentStatement() {
    QFETCH(QString, statement);
    QFETCH(QString, type);
    QFETCH(OptionalText, number);
    QFETCH(QString, printed);
    QCOMPARE(VoucherText::paymentStatement(statement, type, number), printed);
  }

  void cleanNotes_data() {
    QTest::addColumn<OptionalText>("notes");
    QTest::addColumn<OptionalText>("cleaned");
    QTest::newRow("none") << OptionalText() << OptionalText();
    QTest::newRow("blank") << OptionalText("  ") << OptionalText();
    // The id is in upper case here and in lower case in the next row, so both forms have to be
    // recognised.
    QTest::newRow("an id alone") << OptionalText("5F1C2D3E-0000-4000-8000-00000000000a") << OptionalText();
    // Removing the id would leave "دفعة - " behind; the hanging hyphen and blanks have to go with
    // it.
    QTest::newRow("an id in the text") << OptionalText("دفعة - 5f1c2d3e-0000-4000-8000-000000000001 ")
                                       << OptionalText("دفعة");
    // These notes equal the statement that cleanNotes() passes for every row, and repeating it on
    // the voucher would add nothing.
    QTest::newRow("the statement again") << OptionalText("كهرباء") << OptionalText();
    // A bare payment method would be unclear as a note, so it gets a label in front; other notes
    // are just trimmed.
    QTest::newRow("payment method") << OptionalText("نقداً") << OptionalText("طريقة الدفع: نقداً");
    QTest::newRow("other notes") << OptionalText(" عن شهر مارس ") << OptionalText("عن شهر مارس");
  }
  void cleanNotes() {
    QFETCH(OptionalText, notes);
    QFETCH(OptionalText, cleaned);
    QCOMPARE(VoucherText::cleanNotes(notes, QStringLiteral("كهرباء")), cleaned);
  }

  void kind_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("thermal");
    QTest::addColumn<QString>("a5");
    QTest::newRow("sale") << "sale" << 100.0 << "سند قبض (مبيعات)"
                          << "سند قبض (مبيعات)";
    QTest::newRow("purchase") << "purchase" << -100.0 << "سند صرف (مشتريات)"
                              << "سند صرف (مشتريات)";
    // The two formats part here: the roll names the return in brackets, the A5 sheet prints the
    // plain kind.
    QTest::newRow("sale return") << "sale_return" << -40.0 << "سند صرف (مرتجع مبيعات)"
                                 << "سند صرف";
    QTest::newRow("purchase return") << "purchase_return" << 40.0 << "سند قبض (مرتجع مشتريات)"
                                     << "سند قبض";
    QTest::newRow("received") << "debt_decrease" << 200.0 << "سند قبض"
                              << "سند قبض";
    // Zero marks the boundary: an amount has to be above zero to count as money received, so 0
    // gives the paid voucher.
    QTest::newRow("nothing") << "deposit" << 0.0 << "سند صرف"
                             << "سند صرف";
  }
  void kind() {
    QFETCH(QString, type);
    QFETCH(double, amount);
    QFETCH(QString, thermal);
    QFETCH(QString, a5);
    QCOMPARE(VoucherText::thermalKind(type, amount), thermal);
    QCOMPARE(VoucherText::a5Kind(type, amount), a5);
  }

  void vouchersInThePdf_data() {
    QTest::addColumn<VoucherInput>("input");
    QTest::addColumn<QStringList>("thermal");
    QTest::addColumn<QStringList>("a5");
    QTest::addColumn<QStringList>("absent");
    VaultTransactionModel payment = row(200, "تحصيل: أحمد علي - دفعة", "debt_decrease");
    payment.balanceAfter = 300;
    // The statement row shows "دفعة" alone because the prefix and the party, already printed in a
    // row of its own, are cut from the title. With no notes the notes label must be missing too.
    QTest::newRow("received") << VoucherInput{payment, QStringLiteral("أحمد علي"), 300.0, {}, {}}
                              << QStringList{"سند قبض",     "رقم السند رقم 9A8B7C6D", "من أحمد علي",
                                             "البيان دفعة", "المبلغ المستلم 200 ج.م", "المديونية المتبقية 300 ج.م"}
                              << QStringList{"سند قبض", "مستلم من أحمد علي", "الاسم أحمد علي", "المبلغ المستلم",
                                             "المديونية المتبقية 300"}
                              << QStringList{"ملاحظات"};
    // Both signs disappear in print: -150 appears as 150 under a "paid" label and -100 as a
    // remaining 100. The notes hold an id and nothing else, so they clean down to nothing and the
    // label is not printed. The title names the party and no reason, and the roll prints "سداد
    // حساب" as the statement.
    QTest::newRow("paid") << VoucherInput{row(-150, "سداد: شركة النيل", "debt_increase",
                                              "5f1c2d3e-0000-4000-8000-000000000001"),
                                          QStringLiteral("شركة النيل"),
                                          -100.0,
                                          {},
                                          {}}
                          << QStringList{"سند صرف", "إلى شركة النيل", "سداد حساب", "المبلغ المدفوع 150",
                                         "الرصيد المتبقي 100"}
                          << QStringList{"سند صرف", "صرف إلى", "المورد شركة النيل", "الرصيد المتبقي للمورد 100"}
                          << QStringList{"ملاحظات", "-150"};
    // The invoice number comes out of the title, as no number is given. The notes are a payment
    // method and print under that label, without the tanween the normaliser removes. No balance is
    // given, so no debt row may appear.
    QTest::newRow("sale payment") << VoucherInput{row(50, "فاتورة مبيعات AB-12", "sale", "نقداً"), {}, {}, {}, {}}
                                  << QStringList{"سند قبض مبيعات", "رقم الفاتورة AB-12", "البيان فاتورة مبيعات",
                                                 "طريقة الدفع نقدا"}
                                  << QStringList{"سند قبض مبيعات", "رقم الفاتورة AB-12", "نوع العملية قبض"}
                                  << QStringList{"المديونية"};
  }
  void vouchersInThePdf() {
    QFETCH(VoucherInput, input);
    QFETCH(QStringList, thermal);
    QFETCH(QStringList, a5);
    QFETCH(QStringList, absent);
    const VoucherDocumentLayout layout(m_resources);
    const QString roll = wordsOf(layout.thermalVoucher(input));
    const QString sheet = wordsOf(layout.transactionReceipt(input));
    for (const QString& words : thermal) QVERIFY2(PdfProbe::containsWords(roll, words), qPrintable("roll: " + words));
    for (const QString& words : a5) QVERIFY2(PdfProbe::containsWords(sheet, words), qPrintable("A5: " + words));
    for (const QString& words : absent) {
      // The unwanted phrase is brought to the probe's normalised form first. A check for absence
      // passes on any mismatch, so a mere difference in spelling could hide a phrase that was
      // printed.
      QVERIFY2(!roll.contains(PdfProbe::normalised(words)), qPrintable("roll: " + words));
      QVERIFY2(!sheet.contains(PdfProbe::normalised(words)), qPrintable("A5: " + words));
    }
  }

  // The flexible gaps share the free height: the expense's amount a third of the way down it, a row's amount and
  // balance in the middle.
  void a5AmountBoxStandsWhereTheGapsPutIt() {
    const VoucherDocumentLayout layout(m_resources);
    ExpenseModel expense;
    expense.id = QStringLiteral("abcdef12-0000-4000-8000-000000000000");
    expense.title = QStringLiteral("فاتورة كهرباء 2026");
    expense.category = QStringLiteral("مرافق");
    expense.amount = 1500;
    const PdfProbe receipt(DocumentRenderer::render(layout.expenseReceipt(expense)));
    // The boxes below are all taken from page 1, so the receipt has to fit on a single page for
    // the distances to mean anything.
    QCOMPARE(receipt.pageCount(), 1);
    QVERIFY(PdfProbe::containsWords(receipt.text(),
                                    "سند صرف مصروف رقم ABCDEF12 الفئة مرافق اسم المصروف فاتورة كهرباء 1,500"));
    // Word boxes come letter by letter for Arabic: figures and Latin words mark the rows.
    const QRectF details = receipt.boxOf(1, "2026");
    const QRectF amount = receipt.boxOf(1, "1,500");
    const QRectF footer = receipt.boxOf(1, "Zelmora");
    // Checked before any arithmetic: distances from a box that was not found would be meaningless
    // numbers.
    QVERIFY(details.isValid() && amount.isValid() && footer.isValid());
    const double above = amount.top() - details.bottom();
    const double below = footer.top() - amount.bottom();
    // One third of the free height above and two thirds below make the lower gap about twice the
    // upper one. The range leaves room for line heights and padding: with 60 above, anything
    // between 90 and 156 below passes.
    QVERIFY2(below > 1.5 * above && below < 2.6 * above, qPrintable(QString("%1 %2").arg(above).arg(below)));

    // The 12 at the end of the title is there to be found: it marks the statement row, as 200 and
    // 300 mark the amount and the balance.
    VaultTransactionModel payment = row(200, "تحصيل: أحمد علي - دفعة 12", "debt_decrease");
    payment.balanceAfter = 300;
    const PdfProbe voucher(
        DocumentRenderer::render(layout.transactionReceipt({payment, QStringLiteral("أحمد علي"), 300.0})));
    const QRectF statement = voucher.boxOf(1, "12");
    const QRectF balance = voucher.boxOf(1, "300");
    const QRectF received = voucher.boxOf(1, "200");
    const QRectF end = voucher.boxOf(1, "Zelmora");
    // In the middle means equal gaps: from the statement down to the amount, and from the balance
    // down to the footer. They may differ by less than 25.
    QVERIFY(qAbs((received.top() - statement.bottom()) - (end.top() - balance.bottom())) < 25);
    QCOMPARE(voucher.savePictures(picturesFolder(), "transaction_receipt_a5").size(), 1);
  }

  void purchaseDocuments() {
    PurchaseModel purchase;
    // Both documents print the first eight characters of this id as the number, and here they keep
    // their lower case, unlike on the vouchers.
    purchase.id = QStringLiteral("c0ffee12-3456-4789-8abc-def012345678");
    // The figures agree with each other: the lines left after returns make 10 x 100 = 1,000, less
    // the discount of 100 is 900, less 400 paid leaves 500, and on top of the previous 1,000 that
    // gives 1,500.
    purchase.total = 900;
    purchase.discount = 100;
    purchase.amountPaid = 400;
    purchase.paymentType = QStringLiteral("partial");
    purchase.previousBalance = 1000;
    purchase.balanceAfter = 1500;
    PersonModel supplier;
    supplier.name = QStringLiteral("شركة النيل للتوريدات");
    const QList<PurchaseItemModel> lines{purchaseLine("زيت عباد الشمس", 10, 100, 0),
                                         purchaseLine("سمن نباتي", 5, 40, 5)};
    const PurchaseDocumentInput input{lines, 1000, purchase, supplier};
    const PurchaseDocumentLayout layout(m_resources, m_units);
    const QString a4 = wordsOf(layout.invoice(input));
    for (const QString words : {"فاتورة مشتريات", "فاتورة رقم c0ffee12", "المورد شركة النيل للتوريدات", "الاجمالي",
                                "إجمالي الأصناف 1,000", "الخصم 100", "الصافي النهائي 900", "المتبقي من الفاتورة 500",
                                "الرصيد السابق 1,000", "الرصيد الكلي المتبقي 1,500", "طريقة الدفع دفع جزئي"})
      QVERIFY2(PdfProbe::containsWords(a4, words), qPrintable(words));
    // The fully returned line must vanish by name as well, not merely count as zero in the total.
    QVERIFY(!a4.contains(PdfProbe::normalised("سمن")));
    // The roll has labels of its own for the same figures, so its phrases are listed separately
    // from those of the A4 sheet.
    const QString roll = wordsOf(layout.thermalReceipt(input));
    for (const QString words : {"رقم c0ffee12", "المورد شركة النيل للتوريدات", "المجموع 1,000", "الإجمالي 900",
                                "المدفوع 400", "الرصيد السابق 1,000", "الرصيد المتبقي 1,500"})
      QVERIFY2(PdfProbe::containsWords(roll, words), qPrintable(words));
    // Without a supplier: the general supplier and no balance rows.
    const QString general = wordsOf(layout.invoice({lines, 1000, purchase, std::nullopt}));
    QVERIFY(PdfProbe::containsWords(general, "المورد مورد عام"));
    // The purchase still stores a previous balance of 1,000, so it is the missing supplier that
    // takes the row away.
    QVERIFY(!general.contains(PdfProbe::normalised("الرصيد السابق")));
  }
};

// Unlike the normaliser's test, this one draws pages and pictures, so it runs with more than a
// core application.
QTEST_MAIN(PurchaseAndVoucherDocumentsTest)
#include "tst_purchase_and_voucher_documents.moc"
