/*
 * Builds sales, lines and customers with small helpers, puts them through the A4 invoice, the
 * thermal roll, the text message and the service, and checks what comes out. Documents are
 * rendered to PDF and read back as words, boxes or page sizes; the message is compared character
 * by character. Resources are loaded once, and each layout gets its own copy so the paper size can
 * vary. The last test saves pictures for a person to judge and checks how many were written.
 */
#include <QtTest>

#include "core/screen_presenter.h"
#include "document_fixture.h"
#include "pdf_probe.h"
#include "services/documents/invoices/sale_document_layout.h"
#include "services/documents/layout/document_renderer.h"
#include "services/rules/unit_formatter.h"

namespace {
// The preview screen as the document service pushes it.
struct RecordingPresenter : ScreenPresenter {
  // Keeps each push in order with its own copy of the properties, so the title and the PDF bytes
  // can be examined after the call has ended.
  QList<std::pair<QString, QVariantMap>> pushed;
  void push(const QString& view, const QVariantMap& properties) override { pushed.append({view, properties}); }
};

// Layouts are expected to print the quantity less the returned part, at this unit price. Leaving
// out the unit matters on the roll, where the unit column depends on a line having one.
SaleItemModel item(const QString& name, double quantity, double price, double returned = 0,
                   std::optional<QString> unit = {}) {
  SaleItemModel line;
  line.productName = name;
  line.quantity = quantity;
  line.price = price;
  line.returnedQuantity = returned;
  line.unit = std::move(unit);
  return line;
}

// The prefix and the serial number together print as AB-17, while the long id goes into the
// preview's title. Discount and stored balances are left unset, so a test that needs them fills
// them in itself.
SaleModel sale(double total, double paid, QString paymentType = QStringLiteral("cash")) {
  SaleModel s;
  s.id = QStringLiteral("5f1c2d3e-0000-4000-8000-000000000001");
  s.serialNumber = 17;
  s.devicePrefix = QStringLiteral("AB");
  s.date = *DateTime::parse(u"2026-03-07T09:05:00");
  s.total = total;
  s.amountPaid = paid;
  s.paymentType = std::move(paymentType);
  s.createdByName = QStringLiteral("منى");
  return s;
}

// The balance is what the customer owes today, which tests set apart from the figures stored in
// the sale. An empty phone leaves the phone line out of the text message.
PersonModel customer(double balance = 0, QString phone = QStringLiteral("01112223334")) {
  PersonModel person;
  person.name = QStringLiteral("أحمد علي");
  person.phone = std::move(phone);
  person.balance = balance;
  return person;
}

// Shop names and products as a grocery in Cairo would print them.
const QStringList kProducts{"أرز مصري فاخر ٥ كيلو", "زيت عباد الشمس ١ لتر",
                            "سكر أبيض ناعم",        "شاي العروسة ٢٥٠ جرام",
                            "مكرونة اسباجتي",       "جبنة بيضاء اسطنبولي",
                            "عدس أصفر مجروش",       "صابون غسيل بالليمون",
                            "مياه معدنية ١.٥ لتر",  "فول مدمس معلب بالطحينة وزيت الزيتون والكمون"};
}  // namespace

// Makes the type known to Qt's meta type system, which carries the values of test data columns.
// The macro has to stand at global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(SaleDocumentInput)

// The sale documents a customer takes home, read back from the PDFs: the balance rows each one prints, the lines net
// of returns, the roll's size and columns, and the text message.
class SaleDocumentsTest : public QObject {
  Q_OBJECT

  FixedDocumentSettings m_settings;
  // Holds the address of m_settings and so must stay below it in the class. The presenter is null
  // here; the test that needs one builds a service of its own.
  PdfService m_service{nullptr, &m_settings, nullptr};
  DocumentResources m_resources;
  UnitFormatter m_units;

  SaleDocumentLayout layout(int paperSize = 80) {
    // A copy, so a test that asks for 58 mm does not change the paper size for the tests that run
    // after it.
    DocumentResources resources = m_resources;
    resources.settings.thermalPaperSize = paperSize;
    return SaleDocumentLayout(resources, m_units);
  }

  static QString wordsOf(const Document& document) { return PdfProbe(DocumentRenderer::render(document)).text(); }

 private slots:
  void initTestCase() {
    m_service.setCurrencySource([] { return QStringLiteral("ج.م"); });
    // Replaces the whole object, so the shop name and phone must be filled in afterwards.
    m_resources = awaitTask(m_service.loadResources());
    m_resources.branding.shopName = QStringLiteral("سوبر ماركت النور");
    m_resources.branding.phone = QStringLiteral("01001234567");
  }

  // Each document prints the balance the sale stored, whatever the customer owes today.
  void balanceRows_data() {
    QTest::addColumn<SaleDocumentInput>("input");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QList<SaleItemModel> lines{item("سكر أبيض", 10, 50)};

    // Nothing is paid, so the whole total goes onto the old debt: 300 + 500 = 800.
    SaleModel stored = sale(500, 0, "credit");
    stored.previousBalance = 300;
    stored.balanceAfter = 800;
    QTest::newRow("stored figures") << SaleDocumentInput{customer(800), lines, 300, stored}
                                    << QStringList{"الرصيد السابق 300", "الرصيد الكلي المتبقي 800"} << QStringList{};
    // Later payments brought the customer's balance to 100: a reprint still shows what the sale left.
    QTest::newRow("reprint after payments")
        << SaleDocumentInput{customer(100), lines, 300, stored}
        << QStringList{"الرصيد السابق 300", "الرصيد الكلي المتبقي 800"} << QStringList{};
    // Two of ten returned: the total fell to 400 and the return refreshed the balance after.
    SaleModel returned = sale(400, 0, "credit");
    returned.previousBalance = 300;
    returned.balanceAfter = 700;
    // Eight of ten remain: 8 x 50 = 400, and 300 + 400 = 700. Finding 800 anywhere would mean the
    // balance from before the return was printed.
    QTest::newRow("partly returned") << SaleDocumentInput{customer(700), {item("سكر أبيض", 10, 50, 2)}, 300, returned}
                                     << QStringList{"الرصيد السابق 300", "الرصيد الكلي المتبقي 700", "400"}
                                     << QStringList{"800"};
    // The customer owes 800 today, yet no balance row may appear: the current debt is no
    // substitute for a figure the sale did not store.
    QTest::newRow("nothing stored") << SaleDocumentInput{customer(800), lines, std::nullopt, sale(500, 0, "credit")}
                                    << QStringList{"500"} << QStringList{"الرصيد السابق", "الرصيد الكلي"};
    // An offer owes nothing, so the previous balance of 300 stays off the page although it is
    // stored, and so do the paid and remaining rows.
    SaleModel quotation = sale(500, 0);
    quotation.isQuotation = true;
    quotation.previousBalance = 300;
    QTest::newRow("quotation") << SaleDocumentInput{customer(800), lines, 300, quotation} << QStringList{"عرض سعر"}
                               << QStringList{"الرصيد السابق", "المدفوع", "المتبقي"};
  }
  void balanceRows() {
    QFETCH(SaleDocumentInput, input);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // The same input goes through both formats, and the name in each pair tells from the failure
    // message which of them was wrong.
    for (const auto& [name, document] :
         {std::pair{"A4", layout().invoice(input)}, std::pair{"roll", layout().thermalReceipt(input)}}) {
      const QString words = wordsOf(document);
      for (const QString& expected : present)
        QVERIFY2(PdfProbe::containsWords(words, expected), qPrintable(QString(name) + ": " + expected));
      for (const QString& unexpected : absent)
        QVERIFY2(!words.contains(PdfProbe::normalised(unexpected)), qPrintable(QString(name) + ": " + unexpected));
    }
  }

  // The A4 totals: the gross is the sum of the printed lines, the discount gross − total, then paid and remaining.
  void invoiceTotalsAndParty() {
    // One line of 10 x 100 gives the gross of 1,000; less 50 it is 950, and less the 600 paid it
    // leaves 350. The payment type and the method are expected together in one row.
    SaleModel partial = sale(950, 600, "partial");
    partial.discount = 50;
    partial.paymentMethod = QStringLiteral("فودافون كاش");
    const PdfProbe pdf(
        DocumentRenderer::render(layout().invoice({customer(), {item("أرز", 10, 100)}, std::nullopt, partial})));
    const QString words = pdf.text();
    for (const QString expected :
         {"مبيعات فاتورة", "فاتورة رقم AB-17", "إجمالي الأصناف 1,000 ج.م", "الخصم 50 ج.م", "الصافي النهائي 950 ج.م",
          "المبلغ المدفوع 600 ج.م", "المتبقي من الفاتورة 350 ج.م", "تاريخ الفاتورة 2026-03-07",
          "طريقة الدفع دفع جزئي فودافون كاش", "العميل أحمد علي", "01112223334", "بواسطة منى", "تاريخ الطباعة"})
      QVERIFY2(PdfProbe::containsWords(words, expected), qPrintable(expected));
  }

  void returnedLinesAndWalkInCustomer() {
    SaleModel cash = sale(30, 30);
    // All three teas came back, so that line disappears. One of three pasta bags did, so its row
    // shows the return and 2 x 10 = 20. The previous balance of 300 is passed on purpose: without
    // a customer it must not be printed.
    const SaleDocumentInput input{
        std::nullopt, {item("شاي العروسة", 3, 15, 3), item("مكرونة اسباجتي", 3, 10, 1, "كيس")}, 300, cash};
    for (const Document& document : {layout().invoice(input), layout().thermalReceipt(input)}) {
      const QString words = wordsOf(document);
      QVERIFY(!words.contains("العروسة"));
      QVERIFY2(PdfProbe::containsWords(words, "مكرونة اسباجتي مرتجع 1 كيس 20"), qPrintable(words));
      QVERIFY(!words.contains(PdfProbe::normalised("الرصيد السابق")));
    }
    // The walk-in text loses its tanween in the normaliser, as every printed text does.
    QVERIFY(PdfProbe::containsWords(wordsOf(layout().invoice(input)), "العميل عميل نقدا"));
    // The two formats differ for a walk-in customer: the invoice prints a general name, the roll
    // leaves the customer row out.
    QVERIFY(!wordsOf(layout().thermalReceipt(input)).contains(PdfProbe::normalised("العميل")));
  }

  void rolls_data() {
    QTest::addColumn<int>("paperSize");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("side");
    // The page is narrower than the paper's name suggests: at 72 points to the inch, 204.09 is 72
    // mm and 136.06 in the next row is 48 mm.
    QTest::newRow("80 mm") << 80 << 204.09 << 4.0;
    QTest::newRow("58 mm") << 58 << 136.06 << 2.0;
  }
  void rolls() {
    QFETCH(int, paperSize);
    QFETCH(double, width);
    QFETCH(double, side);
    // The margins are read from the document before rendering, and an empty input will do because
    // they follow from the paper size.
    QCOMPARE(layout(paperSize).thermalReceipt({}).sections.first().format.margins.left(), side);
    QCOMPARE(layout(paperSize).thermalReceipt({}).sections.first().format.margins.right(), side);

    QList<SaleItemModel> few{item("سكر", 1, 20), item("أرز", 2, 30)};
    QList<SaleItemModel> many;
    // Thirty lines walk through the product names again and again, with quantities from 1 to 30.
    // The sale's total of 80 does not match them, which is harmless here because the long roll is
    // judged by its size alone.
    for (int i = 0; i < 30; ++i) many << item(kProducts[i % kProducts.size()], i + 1, 12.5);
    const PdfProbe short_(
        DocumentRenderer::render(layout(paperSize).thermalReceipt({std::nullopt, few, {}, sale(80, 80)})));
    const PdfProbe long_(
        DocumentRenderer::render(layout(paperSize).thermalReceipt({std::nullopt, many, {}, sale(80, 80)})));
    QVERIFY2(qAbs(short_.pageSize(1).width() - width) < 0.5, qPrintable(QString::number(short_.pageSize(1).width())));
    // A roll grows in length instead of breaking into pages: 28 more lines must stay on one page
    // and make it more than 300 points taller.
    QCOMPARE(long_.pageCount(), 1);
    QVERIFY(long_.pageSize(1).height() > short_.pageSize(1).height() + 300);
    // The unit column appears only when a line has a unit.
    QVERIFY(!short_.text().contains(PdfProbe::normalised("الوحدة")));
    // A unit on one of the two lines is enough to bring in the column for the whole roll.
    few[1].unit = QStringLiteral("كيس");
    QVERIFY(PdfProbe(DocumentRenderer::render(layout(paperSize).thermalReceipt({std::nullopt, few, {}, sale(80, 80)})))
                .text()
                .contains(PdfProbe::normalised("الوحدة")));
    // A long name wraps onto lines of its own inside its column; nothing leaves the page.
    const PdfProbe wrapped(DocumentRenderer::render(layout(paperSize).thermalReceipt(
        {std::nullopt,
         {item("كاتشب Heinz بالطماطم الطازجة عبوة عائلية كبيرة بغطاء سهل الفتح 340g", 1, 40)},
         {},
         sale(40, 40)})));
    // Word boxes come letter by letter for Arabic: the Latin words of the name mark its first and last lines.
    const QRectF first = wrapped.boxOf(1, "Heinz");
    const QRectF last = wrapped.boxOf(1, "340g");
    QVERIFY(first.isValid() && last.isValid());
    // On a single line both words would have about the same top. The last word has to begin below
    // the bottom of the first, with one point of overlap allowed.
    QVERIFY(last.top() > first.bottom() - 1);
    // Each word must lie between the side margins, give or take half a point: on the 80 mm roll
    // that is from 3.5 to 200.59.
    for (const auto& [word, box] : wrapped.wordBoxes(1))
      QVERIFY2(box.left() >= side - 0.5 && box.right() <= width - side + 0.5, qPrintable(word));
  }

  // The message a customer receives: the display number, net quantities, and the stored balance when there is one.
  void textInvoice_data() {
    QTest::addColumn<SaleDocumentInput>("input");
    QTest::addColumn<QString>("text");
    // Both pieces are shared by the rows. The number and the time come from the fixed values in
    // sale(), so a change there has to be repeated here.
    const QString head = "فاتورة مبيعات رقم: AB-17\nالتاريخ: 2026-03-07 09:05\n";
    const QString rule = "--------------------------\n";
    // With no customer and no stored balance the message ends at the net total: 30 + 30 = 60, with
    // no discount, paid or balance lines.
    QTest::newRow("cash") << SaleDocumentInput{std::nullopt, {item("سكر", 2, 15), item("شاي", 1, 30)}, {}, sale(60, 60)}
                          << head + rule + "سكر | 2 x 15 = 30 ج.م\nشاي | 1 x 30 = 30 ج.م\n" + rule +
                                 "الإجمالي: 60 ج.م\nالصافي: 60 ج.م\n";
    // The line gives 2.5 x 40 = 100, less 5 is 95, and 200 + 95 - 40 = 255. The quantity keeps its
    // fraction, while whole amounts print without decimals.
    SaleModel partial = sale(95, 40, "partial");
    partial.discount = 5;
    partial.previousBalance = 200;
    partial.balanceAfter = 255;
    QTest::newRow("partial") << SaleDocumentInput{customer(), {item("أرز", 2.5, 40)}, 200, partial}
                             << head + "العميل: أحمد علي\nالهاتف: 01112223334\n" + rule + "أرز | 2.5 x 40 = 100 ج.م\n" +
                                    rule +
                                    "الإجمالي: 100 ج.م\nالخصم: 5 ج.م\nالصافي: 95 ج.م\nرصيد سابق: 200 ج.م\n"
                                    "مدفوع: 40 ج.م\nالرصيد الحالي: 255 ج.م\n";
    // Three of four sugars remain, 3 x 15 = 45, and the tea is gone as both came back. The paid
    // line appears even at 0 because balances are stored: 100 + 45 - 0 = 145.
    SaleModel returned = sale(45, 0, "credit");
    returned.previousBalance = 100;
    returned.balanceAfter = 145;
    QTest::newRow("returned") << SaleDocumentInput{customer(0, ""),
                                                   {item("سكر", 4, 15, 1), item("شاي", 2, 30, 2)},
                                                   100,
                                                   returned}
                              << head + "العميل: أحمد علي\n" + rule + "سكر | 3 x 15 = 45 ج.م\n" + rule +
                                     "الإجمالي: 45 ج.م\nالصافي: 45 ج.م\nرصيد سابق: 100 ج.م\nمدفوع: 0 ج.م\n"
                                     "الرصيد الحالي: 145 ج.م\n";
  }
  void textInvoice() {
    QFETCH(SaleDocumentInput, input);
    QFETCH(QString, text);
    // A static call that takes the currency as an argument, so neither the service member nor the
    // loaded resources play a part. The comparison includes the final line break.
    QCOMPARE(PdfService::getSaleInvoiceText(input.customer, input.lines, input.previousBalance, input.sale,
                                            QStringLiteral("ج.م")),
             text);
  }

  // Through the service: the receipt's bytes, the invoice in the preview under its title.
  void serviceHandsTheDocumentsOn() {
    // Declared before the service that keeps its address, so it is destroyed after it.
    RecordingPresenter presenter;
    PdfService service(nullptr, &m_settings, &presenter);
    const QByteArray receipt =
        awaitTask(service.generateThermalSaleReceipt(std::nullopt, {item("سكر", 1, 20)}, std::nullopt, sale(20, 20)));
    QVERIFY(PdfProbe::containsWords(PdfProbe(receipt).text(), "فاتورة مبيعات شكرا لتسوقكم معنا"));
    awaitTask(service.generateSaleInvoice(customer(), {item("سكر", 1, 20)}, sale(20, 20), std::nullopt));
    // Two documents were made but one push is expected: the receipt comes back as bytes to the
    // caller, and the invoice alone goes to the preview.
    QCOMPARE(presenter.pushed.size(), 1);
    QCOMPARE(presenter.pushed[0].first, "ReportPreviewView");
    // The title carries the sale's full id, not the display number AB-17 that customers see.
    QCOMPARE(presenter.pushed[0].second["title"].toString(), "Sale_Invoice_5f1c2d3e-0000-4000-8000-000000000001");
    QVERIFY(PdfProbe::containsWords(PdfProbe(presenter.pushed[0].second["pdfBytes"].toByteArray()).text(),
                                    "فاتورة مبيعات أحمد علي"));
  }

  // Pictures a person looks at: Arabic joined and right to left, numbers left to right, nothing clipped.
  void pictures() {
    // A sale whose figures agree with its lines: the gross is what the printed lines add up to.
    const auto saleOf = [](const QList<SaleItemModel>& lines) {
      double gross = 0;
      // Returned pieces are left out of the gross, as they are on the page. For the eight lines of
      // the first picture this makes 825, so the total is 805 and the balance after is 1250 + 805
      // - 200 = 1855.
      for (const SaleItemModel& line : lines) gross += (line.quantity - line.returnedQuantity) * line.price;
      SaleModel credit = sale(gross - 20, 200, "partial");
      credit.discount = 20;
      credit.previousBalance = 1250;
      credit.balanceAfter = 1250 + credit.total - 200;
      return credit;
    };
    QList<SaleItemModel> lines;
    // The lines are varied for the eye: quantities from 1 to 3, rising prices, two units in turn,
    // and one returned piece on the third line, whose quantity of 3 leaves 2.
    for (int i = 0; i < 8; ++i)
      lines << item(kProducts[i], i % 3 + 1, 12.5 * (i + 1), i == 2 ? 1 : 0, i % 2 ? "علبة" : "قطعة");
    const SaleDocumentInput input{customer(), lines, 1250, saleOf(lines)};
    for (int paper : {80, 58}) {
      const PdfProbe roll(DocumentRenderer::render(layout(paper).thermalReceipt(input)));
      QCOMPARE(roll.savePictures(picturesFolder(), QString("sale_receipt_%1mm").arg(paper), 203).size(), 1);
    }
    QList<SaleItemModel> many;
    // Thirty-four lines are meant to run past the first A4 page, so the break shows in the
    // pictures; the check below expects two of them, one for each page.
    for (int i = 0; i < 34; ++i)
      many << item(kProducts[i % kProducts.size()], i % 4 + 1, 7.25 * (i % 9 + 1), 0, "قطعة");
    const PdfProbe a4(DocumentRenderer::render(layout().invoice({customer(), many, 1250, saleOf(many)})));
    QCOMPARE(a4.savePictures(picturesFolder(), "sale_invoice_a4", 203).size(), 2);
  }
};

QTEST_MAIN(SaleDocumentsTest)
#include "tst_sale_documents.moc"
