#include <QtTest>

#include "core/clock.h"
#include "document_fixture.h"
#include "pdf_probe.h"
#include "services/documents/layout/document_renderer.h"
#include "services/documents/reports/item_movements_report.h"
#include "services/documents/reports/stock_count_report.h"
#include "services/documents/reports/stock_transfers_report.h"

using Split = QList<std::pair<QString, double>>;

namespace {
ProductModel product(const QString& id, const QString& name, double stock, double price, double cost) {
  ProductModel p;
  p.id = id;
  p.name = name;
  p.stock = stock;
  p.price = price;
  p.costPrice = cost;
  return p;
}

ItemMovementModel movement(int n, const QString& type, double quantity) {
  ItemMovementModel m;
  m.id = QStringLiteral("m%1").arg(n);
  m.type = type;
  m.quantity = quantity;
  m.price = 12.5;
  m.date = *DateTime::parse(u"2026-03-07T09:05:00");
  return m;
}

StockTransferItemModel transferItem(double quantity, std::optional<QString> name) {
  StockTransferItemModel item;
  item.quantity = quantity;
  item.productName = std::move(name);
  return item;
}

// The smallest left edge of the words on a page: the footer's date stands at the left margin.
qreal leftmostWord(const PdfProbe& pdf, int page) {
  qreal left = 1000;
  for (const auto& [word, box] : pdf.wordBoxes(page)) left = std::min(left, box.left());
  return left;
}
}  // namespace

// The stock documents of the inventory screens, laid out and read back from real PDFs.
class StockReportsTest : public QObject {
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

  // The warehouses that hold any of the product, in the split's order; nothing held prints "---".
  void breakdown_data() {
    QTest::addColumn<Split>("split");
    QTest::addColumn<QString>("text");
    QTest::newRow("both hold") << Split{{"الرئيسي", 70}, {"المحل", 30}} << "الرئيسي: 70 - المحل: 30";
    QTest::newRow("an empty warehouse is left out") << Split{{"الرئيسي", 0}, {"المحل", 12}} << "المحل: 12";
    QTest::newRow("negative stock holds nothing") << Split{{"الرئيسي", -3}, {"المحل", 0}} << "---";
    QTest::newRow("no warehouse") << Split{} << "---";
  }
  void breakdown() {
    QFETCH(Split, split);
    QFETCH(QString, text);
    QCOMPARE(StockCountReport::breakdown(split), text);
  }

  // The totals take every product with its sign; the split column shows only with several warehouses, and its parts
  // add up to each product's stock.
  void theStockCountAddsUpAndSplitsByWarehouse() {
    StockCountInput input;
    input.products = {product("tea", "شاي العروسة", 100, 20, 15), product("rice", "أرز الضحى", -4, 10, 8)};
    input.products[0].expiryDate = DateTime::parse(u"2027-01-31T00:00:00");
    const QString split = QStringLiteral("توزيع المخازن");

    const PdfProbe single(DocumentRenderer::render(StockCountReport::layOut(m_resources, input)));
    const QString one = single.text();
    // Purchase 100×15 − 4×8 = 1,468; sale 100×20 − 4×10 = 1,960; profit 492; the rice row's own profit −8.
    for (const QString words : {"إجمالي سعر الشراء 1,468", "إجمالي سعر البيع 1,960", "إجمالي الربح المتوقع 492", "-8",
                                "-4", "100", "2027-01-31", "---", "عدد الأصناف 2"})
      QVERIFY2(PdfProbe::containsWords(one, words), qPrintable(words));
    QVERIFY(!PdfProbe::containsWords(one, split));

    input.warehouseSplit = {{"tea", {{"الرئيسي", 70}, {"المحل", 30}}}, {"rice", {{"الرئيسي", 0}, {"المحل", 0}}}};
    const QString two = PdfProbe(DocumentRenderer::render(StockCountReport::layOut(m_resources, input))).text();
    QVERIFY(PdfProbe::containsWords(two, split));
    QVERIFY(PdfProbe::containsWords(two, "الرئيسي: 70 - المحل: 30"));

    input.columns = {false, false, false, false, false, false};
    const QString bare = PdfProbe(DocumentRenderer::render(StockCountReport::layOut(m_resources, input))).text();
    QVERIFY(PdfProbe::containsWords(bare, "المنتج إجمالي الربح المتوقع 492"));
    // The summary's labels hold the price headers' words: only the other headers are looked for.
    for (const QString header : {"الكمية", "تاريخ الصلاحية", "توزيع المخازن"})
      QVERIFY2(!PdfProbe::containsWords(bare, header), qPrintable(header));
  }

  // A long count, its first and last pages kept as pictures to look at.
  void aLongStockCountRunsOverPages() {
    const QStringList names{"شاي العروسة", "أرز الضحى", "سكر الأسرة", "زيت عافية", "مكرونة الملكة", "جبنة دومتي"};
    StockCountInput input;
    for (int i = 0; i < 120; ++i) {
      const QString id = QStringLiteral("p%1").arg(i);
      input.products << product(id, names[i % names.size()] + QStringLiteral(" %1").arg(i), 10 + i, 25 + i % 7, 18);
      input.warehouseSplit.insert(id, {{"الرئيسي", 10}, {"مخزن الفرع", double(i)}});
    }
    const PdfProbe pdf(DocumentRenderer::render(StockCountReport::layOut(m_resources, input)));
    const int pages = pdf.pageCount();
    QVERIFY(pages > 2);
    for (int page = 1; page <= pages; ++page) {
      const QString text = pdf.text(page);
      QVERIFY(PdfProbe::containsWords(text, "المنتج إجمالي الكمية توزيع المخازن"));
      QVERIFY(PdfProbe::containsWords(text, QStringLiteral("صفحة %1 من %2").arg(page).arg(pages)));
    }
    QVERIFY(pdf.savePictures(picturesFolder(), "stock_count").size() == pages);
  }

  void signedQuantity_data() {
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("text");
    QTest::newRow("in") << 5.0 << "+5.0";
    QTest::newRow("nothing") << 0.0 << "0.0";
    QTest::newRow("out") << -2.0 << "-2.0";
    QTest::newRow("a fraction") << 2.25 << "+2.3";
  }
  void signedQuantity() {
    QFETCH(double, quantity);
    QFETCH(QString, text);
    QCOMPARE(ItemMovementsReport::signedQuantity(quantity), text);
  }

  // A transfer is named as one ("تحويل مخزني"), a deliberate change from printing it as an unknown kind.
  void movementKinds_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("label");
    QTest::newRow("sale") << "sale"
                          << "مبيعات";
    QTest::newRow("opening") << "opening_balance"
                             << "رصيد افتتاحي";
    QTest::newRow("transfer") << "transfer"
                              << "تحويل مخزني";
    QTest::newRow("unknown") << "recount"
                             << "أخرى (recount)";
  }
  void movementKinds() {
    QFETCH(QString, type);
    QFETCH(QString, label);
    QCOMPARE(ItemMovementsReport::movementKind(type), label);
  }

  // A 300-movement ledger: every page repeats the table's header and numbers itself out of the whole.
  void aLongLedgerRepeatsItsHeaderOnEveryPage() {
    MovementsReportInput input;
    input.product = product("tea", "شاي العروسة", 7, 20, 15);
    input.warehouseName = QStringLiteral("مخزن الفرع");
    for (int i = 0; i < 300; ++i) input.movements << movement(i, i % 3 ? "sale" : "transfer", i % 3 ? -1 : 5);
    input.balances.insert("m0", 7);
    const Document document = ItemMovementsReport::layOut(m_resources, input);
    QCOMPARE(document.title, QStringLiteral("Item_Movements_شاي العروسة"));
    const PdfProbe pdf(DocumentRenderer::render(document));
    const int pages = pdf.pageCount();
    QVERIFY(pages >= 5);
    const QString first = pdf.text(1);
    QVERIFY(PdfProbe::containsWords(first, "شاي العروسة مخزن الفرع تحويل مخزني +5.0 7.0 12.5 2026-03-09"));
    for (int page = 1; page <= pages; ++page) {
      const QString text = pdf.text(page);
      QVERIFY2(PdfProbe::containsWords(text, "الرصيد السعر الكمية الحركة التاريخ"), qPrintable(QString::number(page)));
      QVERIFY(PdfProbe::containsWords(text, QStringLiteral("صفحة %1 من %2").arg(page).arg(pages)));
    }
  }

  // Transfers print their items one per line, unknown names as such, on pages with 30 pt margins.
  void theTransfersLogListsItemsLineByLine() {
    StockTransferModel known;
    known.date = *DateTime::parse(u"2026-03-01T08:00:00");
    known.fromWarehouseName = QStringLiteral("الرئيسي");
    known.toWarehouseName = QStringLiteral("مخزن الفرع");
    known.notes = QStringLiteral("نقل للعرض");
    known.items = {transferItem(5, "شاي العروسة"), transferItem(2.5, "أرز الضحى"), transferItem(4, {})};
    StockTransferModel bare;
    bare.date = known.date;
    bare.notes = QStringLiteral("  ");
    const PdfProbe pdf(DocumentRenderer::render(StockTransfersReport::layOut(m_resources, {known, bare})));
    const QString text = pdf.text();
    for (const QString words : {"إجمالي التحويلات 2", "الرئيسي", "مخزن الفرع", "نقل للعرض", "5", "2.5", "4",
                                "2026-03-01", "---", "غير معروف"})
      QVERIFY2(PdfProbe::containsWords(text, words), qPrintable(words));
    // Line n of the product cell stands beside line n of the quantity cell.
    QVERIFY(pdf.boxOf(1, "5").top() < pdf.boxOf(1, "2.5").top());
    QVERIFY(pdf.boxOf(1, "2.5").top() < pdf.boxOf(1, "4").top());
    QVERIFY(qAbs(leftmostWord(pdf, 1) - 30) < 2);
  }

  // A transfer of 90 items is taller than a page: it starts below the transfer before it and goes on over the next
  // pages with its date and warehouses beside every part, every item printed once, each quantity on its item's line,
  // and the transfers after it follow.
  void aTransferLongerThanAPageGoesOnOverTheNextPages() {
    auto transfer = [](const QString& day, const QString& from, const QString& code, int items) {
      StockTransferModel made;
      made.date = *DateTime::parse(QString("2026-03-%1T08:00:00").arg(day));
      made.fromWarehouseName = from;
      made.toWarehouseName = QStringLiteral("مخزن الفرع");
      for (int i = 1; i <= items; ++i)
        made.items << transferItem(i + 0.25, QStringLiteral("صنف %1%2").arg(code).arg(i, 3, 10, QChar('0')));
      return made;
    };
    const PdfProbe pdf(DocumentRenderer::render(StockTransfersReport::layOut(
        m_resources,
        {transfer("01", "الأول", "Q", 2), transfer("02", "الرئيسي", "P", 90), transfer("03", "الأخير", "Q", 1)})));
    const int pages = pdf.pageCount();
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    QMap<int, int> printed;  // item of the long transfer -> times printed
    for (int page = 1; page <= pages; ++page) {
      const auto boxes = pdf.wordBoxes(page);
      bool holdsLongTransfer = false;
      for (const auto& [word, box] : boxes) {
        static const QRegularExpression item(QStringLiteral("^P(\\d{3})$"));
        const QRegularExpressionMatch match = item.match(word);
        if (!match.hasMatch()) continue;
        const int n = match.captured(1).toInt();
        const bool besideItsQuantity = std::any_of(boxes.begin(), boxes.end(), [&](const auto& each) {
          return each.first == QString("%1.25").arg(n) && qAbs(each.second.center().y() - box.center().y()) < 2;
        });
        QVERIFY2(besideItsQuantity, qPrintable(QString("P%1 on page %2").arg(n).arg(page)));
        holdsLongTransfer = true;
        ++printed[n];
      }
      const QString text = pdf.text(page);
      QVERIFY2(PdfProbe::containsWords(text, "الصنف الكمية من مخزن"), qPrintable(QString::number(page)));
      if (holdsLongTransfer)
        QVERIFY2(PdfProbe::containsWords(text, "2026-03-02 الرئيسي مخزن الفرع"), qPrintable(QString::number(page)));
    }
    for (int n = 1; n <= 90; ++n) QVERIFY2(printed.value(n) == 1, qPrintable(QString("P%1").arg(n)));
    QCOMPARE(printed.size(), 90);
    // The long transfer starts where the one before it ends, on the first page.
    QVERIFY(PdfProbe::containsWords(pdf.text(1), "2026-03-01 الأول Q001 Q002 P001 2026-03-02 الرئيسي"));
    QVERIFY(PdfProbe::containsWords(pdf.text(pages), "2026-03-03 الأخير Q001"));
    pdf.savePictures(picturesFolder(), "transfers_90_items");
  }
};

QTEST_MAIN(StockReportsTest)
#include "tst_stock_reports.moc"
