#include <QRegularExpression>
#include <QtTest>

#include "document_fixture.h"
#include "pdf_probe.h"
#include "presentation/sales/pos/cart_item.h"
#include "services/documents/invoices/purchase_document_layout.h"
#include "services/documents/invoices/sale_document_layout.h"
#include "services/documents/invoices/voucher_document_layout.h"
#include "services/documents/layout/document_renderer.h"
#include "services/rules/unit_formatter.h"

namespace {
// Names of forty characters and more, as a wholesale grocer writes them.
const QStringList kLongNames{"زيت عباد الشمس الممتاز عبوة عائلية كبيرة", "أرز مصري فاخر حبة رفيعة كيس خمسة كيلو",
                             "مسحوق غسيل أوتوماتيك برائحة الياسمين الطبيعي", "جبنة بيضاء اسطنبولي قليلة الملح وزن نصف"};

SaleItemModel saleLine(const QString& name, double quantity, double price, const QString& unit) {
  SaleItemModel line;
  line.productName = name;
  line.quantity = quantity;
  line.price = price;
  line.unit = unit;
  return line;
}

PersonModel person(const QString& name) {
  PersonModel p;
  p.name = name;
  p.phone = QStringLiteral("01112223334");
  return p;
}

SaleModel sale(double total) {
  SaleModel s;
  s.id = QStringLiteral("5f1c2d3e-0000-4000-8000-000000000002");
  s.serialNumber = 41;
  s.devicePrefix = QStringLiteral("AB");
  s.date = *DateTime::parse(u"2026-03-07T09:05:00");
  s.total = total;
  s.paymentType = QStringLiteral("credit");
  s.createdByName = QStringLiteral("المدير");
  return s;
}

// The read-back's lines with their blanks taken out: the extractor cuts Arabic words where a letter does not join
// the next, never across lines.
QStringList linesOf(const PdfProbe& pdf) {
  static const QRegularExpression blanks(QStringLiteral("\\s"));
  QStringList lines;
  for (const QString& line : pdf.text().split('\n')) lines << QString(line).remove(blanks);
  return lines;
}

// The words of `texts` that stand whole on no line of the page: a word or a figure broken over two lines.
QStringList brokenWords(const PdfProbe& pdf, const QStringList& texts) {
  const QStringList lines = linesOf(pdf);
  QStringList broken;
  for (const QString& text : texts) {
    for (const QString& word : PdfProbe::normalised(text).split(' ', Qt::SkipEmptyParts)) {
      if (std::none_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(word); }))
        broken << word;
    }
  }
  return broken;
}
// The box of an Arabic word on the first page. The extractor gives its letters one box each, left to right in the
// order they are drawn: the run of boxes on one line whose letters, read right to left, spell the word.
QRectF wordBox(const PdfProbe& pdf, const QString& word) {
  const auto boxes = pdf.wordBoxes(1);
  const QString wanted = PdfProbe::normalised(word);
  for (qsizetype first = 0; first < boxes.size(); ++first) {
    QString spelled;
    QRectF box = boxes[first].second;
    for (qsizetype i = first; i < boxes.size() && spelled.size() < wanted.size(); ++i) {
      if (i > first && (qAbs(boxes[i].second.left() - boxes[i - 1].second.right()) > 1 ||
                        qAbs(boxes[i].second.center().y() - box.center().y()) > 3))
        break;
      spelled.prepend(boxes[i].first);
      box = box.united(boxes[i].second);
    }
    if (spelled == wanted) return box;
  }
  return {};
}
}  // namespace

// Documents that fit their paper: roll columns that keep their shares with the unit column present and never break
// a word or a figure, a long party name that wraps in its own place on A4 and keeps one line on an A5 voucher.
class DocumentsFitTheirPaperTest : public QObject {
  Q_OBJECT

  FixedDocumentSettings m_settings;
  PdfService m_service{nullptr, &m_settings, nullptr};
  DocumentResources m_resources;
  UnitFormatter m_units;

  DocumentResources resources(int paperSize) const {
    DocumentResources copy = m_resources;
    copy.settings.thermalPaperSize = paperSize;
    return copy;
  }

 private slots:
  void initTestCase() {
    m_service.setCurrencySource([] { return QStringLiteral("ج.م"); });
    m_resources = awaitTask(m_service.loadResources());
    m_resources.branding.shopName = QStringLiteral("سوبر ماركت النور");
    m_resources.branding.phone = QStringLiteral("01001234567");
  }

  void rolls_data() {
    QTest::addColumn<int>("paperSize");
    QTest::addColumn<double>("width");
    QTest::newRow("58 mm") << 58 << 136.06;
    QTest::newRow("80 mm") << 80 << 204.09;
  }
  // A sale roll with a unit column, names of forty characters, weighed quantities and a balance of eight figures:
  // the item column keeps its third of the table, every word and figure stands whole on one line.
  void rolls() {
    QFETCH(int, paperSize);
    QFETCH(double, width);
    QList<SaleItemModel> lines{saleLine(kLongNames[0], 12.75, 12.5, "كرتونة"), saleLine(kLongNames[1], 3, 87.25, "كيس"),
                               saleLine(kLongNames[2], 1, 64, "علبة"), saleLine(kLongNames[3], 27.75, 16.5, "كيلو")};
    SaleModel credit = sale(20000);
    credit.previousBalance = 17530864.2;
    credit.balanceAfter = 17550864.2;
    const SaleDocumentInput input{person(QStringLiteral("الحاج عبد الرحمن محمود الشافعي للتجارة")), lines, 17530864.2,
                                  credit};
    const PdfProbe pdf(
        DocumentRenderer::render(SaleDocumentLayout(resources(paperSize), m_units).thermalReceipt(input)));
    pdf.savePictures(picturesFolder(), QString("fit_sale_roll_%1mm").arg(paperSize), 203);
    QCOMPARE(pdf.pageCount(), 1);
    const QStringList words = QStringList{"الصنف الوحدة السعر الكمية الإجمالي",
                                          "كرتونة كيس علبة كيلو",
                                          "12.75 27.75 12.5 87.25 16.5 159.38 261.75 457.88",
                                          "17,530,864.2 17,550,864.2",
                                          "الرصيد السابق الرصيد الكلي المتبقي",
                                          "الحاج عبد الرحمن محمود الشافعي للتجارة"} +
                              kLongNames;
    const QStringList broken = brokenWords(pdf, words);
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(" | ") + "\n" + pdf.text()));
    for (const auto& [word, box] : pdf.wordBoxes(1))
      QVERIFY2(box.left() >= 1.5 && box.right() <= width - 1.5, qPrintable(word));
    // The item heading stands in the middle of its column, which starts at the table's right edge.
    const QRectF heading = wordBox(pdf, "الصنف");
    QVERIFY(heading.isValid());
    const qreal side = paperSize == 80 ? 4 : 2;
    const qreal table = width - 2 * side;
    const qreal share = 2 * (width - side - heading.center().x()) / table;
    QVERIFY2(share > 0.29 && share < 0.35, qPrintable(QString::number(share)));
  }

  // A purchase roll of seven-figure prices: the figures shrink, the headings and figures stay whole.
  void purchaseRollWithLargeFigures_data() { rolls_data(); }
  void purchaseRollWithLargeFigures() {
    QFETCH(int, paperSize);
    PurchaseDocumentInput input;
    for (int i = 0; i < 3; ++i) {
      PurchaseItemModel line;
      line.productName = kLongNames[i];
      line.quantity = 125 + i;
      line.costPrice = 1234567.5 + i;
      line.unit = QStringLiteral("كرتونة");
      input.lines << line;
    }
    input.purchase.id = QStringLiteral("7a000000-0000-4000-8000-000000000001");
    input.purchase.date = *DateTime::parse(u"2026-03-07T09:05:00");
    input.purchase.total = 154320937.5 + 155555631 + 156790326.5;
    input.purchase.paymentType = QStringLiteral("cash");
    const PdfProbe pdf(
        DocumentRenderer::render(PurchaseDocumentLayout(resources(paperSize), m_units).thermalReceipt(input)));
    const QStringList broken = brokenWords(
        pdf, QStringList{"الصنف الوحدة السعر الكمية الإجمالي", "1,234,567.5 154,320,937.5 155,555,631", "125 126 127"} +
                 kLongNames.mid(0, 3));
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(" | ") + "\n" + pdf.text()));
    pdf.savePictures(picturesFolder(), QString("fit_purchase_roll_%1mm").arg(paperSize), 203);
  }

  // A quotation for a customer of sixty characters: the name wraps between its words in its own place, the creator
  // beside it keeps his words.
  void a4QuotationWithALongCustomerName() {
    const QString name = QStringLiteral("شركة النور للتجارة والتوزيع والمقاولات العامة والتوريدات فرع");
    QVERIFY(name.size() >= 60);
    SaleModel quotation = sale(500);
    quotation.isQuotation = true;
    const PdfProbe pdf(DocumentRenderer::render(
        SaleDocumentLayout(m_resources, m_units)
            .invoice({person(name), {saleLine(QStringLiteral("سكر أبيض"), 10, 50, "كيس")}, std::nullopt, quotation})));
    QCOMPARE(pdf.pageCount(), 1);
    const QStringList broken = brokenWords(pdf, {name, "بواسطة المدير", "عرض سعر"});
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(" | ") + "\n" + pdf.text()));
    pdf.savePictures(picturesFolder(), "fit_quotation_a4");
  }

  // Weighed lines: 27.75 at 0.25 and at 0.5 print 6.94 and 13.88; the cart's total, which a sale stores, is what
  // they add up to (20.82, not the 20.81 of the unrounded sum), so the invoice's gross and net say the same.
  void weighedLinesAddUpToTheGross() {
    CartModel cart;
    QList<SaleItemModel> lines;
    for (const double price : {0.25, 0.5}) {
      CartItem item{ProductModel{}};
      item.price = price;
      item.quantity = 27.75;
      cart.append(item);
      lines << saleLine(QStringLiteral("جبنة رومي"), item.quantity, item.price, "كيلو");
    }
    SaleModel weighed = sale(cart.total());
    weighed.paymentType = QStringLiteral("cash");
    weighed.amountPaid = weighed.total;
    const SaleDocumentInput input{std::nullopt, lines, std::nullopt, weighed};
    const SaleDocumentLayout layout(m_resources, m_units);
    for (const Document& document : {layout.invoice(input), layout.thermalReceipt(input)}) {
      const PdfProbe pdf(DocumentRenderer::render(document));
      const QString words = pdf.text();
      QVERIFY2(PdfProbe::containsWords(words, "6.94 13.88 20.82"), qPrintable(words));
      QVERIFY2(!words.contains("20.81"), qPrintable(words));
    }
    QVERIFY(PdfProbe::containsWords(PdfProbe(DocumentRenderer::render(layout.invoice(input))).text(),
                                    "إجمالي الأصناف 20.82 الصافي النهائي 20.82"));
  }

  // An A5 voucher keeps its one page whatever the name's length: the name shrinks, then is cut short.
  void a5VoucherWithALongName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");  // the words that must be printed whole
    QTest::newRow("45 characters") << QStringLiteral("محمد عبد الرحمن إبراهيم السيد للتجارة والنقل")
                                   << QStringLiteral("محمد عبد الرحمن");
    QTest::newRow("120 characters")
        << QStringLiteral(
               "شركة النور للتجارة والتوزيع والمقاولات العامة والتوريدات الغذائية والمنظفات ومستلزمات "
               "المطاعم والفنادق والمستشفيات")
        << QStringLiteral("شركة النور للتجارة");
  }
  void a5VoucherWithALongName() {
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QVERIFY(name.size() >= 41);
    VaultTransactionModel row;
    row.id = QStringLiteral("9a8b7c6d-1111-4222-8333-444455556667");
    row.amount = 1500;
    row.title = QStringLiteral("تحصيل من عميل: ") + name;
    row.type = QStringLiteral("deposit");
    row.date = *DateTime::parse(u"2026-03-07T09:05:00");
    row.createdByName = QStringLiteral("المدير");
    row.balanceAfter = 17530864.2;
    const PdfProbe pdf(
        DocumentRenderer::render(VoucherDocumentLayout(m_resources).transactionReceipt({row, name, row.balanceAfter})));
    QCOMPARE(pdf.pageCount(), 1);
    const QStringList broken = brokenWords(pdf, {shown, "بواسطة المدير", "17,530,864.2"});
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(" | ") + "\n" + pdf.text()));
    pdf.savePictures(picturesFolder(), QString("fit_voucher_a5_%1").arg(name.size()));
  }
};

QTEST_MAIN(DocumentsFitTheirPaperTest)
#include "tst_documents_fit_their_paper.moc"
