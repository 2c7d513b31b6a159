/*
 * Checks how product rows are read from a workbook and how an import's result is put into words,
 * using books built in memory. The data functions give literal cells, row() and bookOf() turn them
 * into a SpreadsheetBook, and ProductSpreadsheet::readProducts() returns a Reading whose products,
 * skipped rows and refused cells are compared. The last test feeds hand-made outcomes and readings
 * to ProductSpreadsheet::summary() and compares the whole text. The tests share nothing but the
 * constant header row, so they can run alone or in any order.
 */
#include <QTest>

#include "presentation/inventory/workbooks/product_spreadsheet.h"

// Both types are columns of summarises_data, and Qt Test stores and fetches column values by meta
// type. The macro must stand outside any namespace, hence its place above the anonymous one.
Q_DECLARE_METATYPE(ProductImportOutcome)
Q_DECLARE_METATYPE(ProductSpreadsheet::Reading)

namespace {

using Row = QList<std::optional<QString>>;

// "~" becomes a cell that is absent, while "" stays a cell that is present with an empty text. For
// example {"~", "عام", "1"} gives nullopt, "عام" and "1".
Row row(const QStringList& cells) {
  Row result;
  for (const QString& cell : cells) result << (cell == "~" ? std::nullopt : std::optional<QString>(cell));
  return result;
}

// One sheet with no date cells and no properties; a test that needs either adds it to the returned
// book before reading it.
SpreadsheetBook bookOf(const QList<Row>& rows) {
  return SpreadsheetBook{{SpreadsheetTable{"S", rows}}, {}};
}

// Taken from the class under test, so it matches the header texts the reader looks for. The rows
// below still rely on its order, counted from 0: name 0, category 1, price 3, stock 4, unit 5,
// barcode 6.
const Row kHeaders = row(ProductSpreadsheet::headers());

}  // namespace

// How an import reads a workbook: where a sheet's header row is and which column is which, what a row must hold to
// be a product, and which cells are read, left out or refused.
class ProductSpreadsheetTest : public QObject {
  Q_OBJECT

 private slots:
  // Row numbers are those a user sees in the sheet: they start at 1 and count the empty rows,
  // which are themselves neither products nor skipped.
  void findsTheColumns_data() {
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("productRows");
    QTest::addColumn<QList<int>>("skippedRows");
    QTest::addColumn<std::optional<double>>("firstPrice");
    // The header on row 3 puts the price first and the name third, so row 4 reads as price 12 and
    // name "شاي". The "x" stands under no header and is ignored, and the title on row 1 is not
    // reported as skipped.
    QTest::newRow("header on row 3 under a title, in another order")
        << QList<Row>{row({"قائمة الأسعار"}), {}, row({"سعر البيع", "~", "الاسم"}), row({"12", "x", "شاي"})}
        << QStringList{"شاي"} << QList<int>{4} << QList<int>{} << std::optional<double>(12);
    // The headers stand on row 11, one past the search, so columns go by position and row 1 is
    // already a product with price 10. Row 11 then counts as skipped instead of becoming a product
    // called by the header text, and row 12 is skipped for want of a name. Row 13 shows that a
    // name alone is enough.
    QTest::newRow("no header in the first ten rows: the export's order from row 1")
        << QList<Row>{row({"شاي", "مشروبات", "5", "10"}),
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      kHeaders,
                      row({"~", "عام", "1"}),
                      row({"أرز"})}
        << QStringList{"شاي", "أرز"} << QList<int>{1, 13} << QList<int>{11, 12} << std::optional<double>(10);
    // The price column is known only from row 1 and the name column only from row 2. Forgetting
    // the first on reaching the second would lose the 7, and neither header row may count as
    // skipped.
    QTest::newRow("a header found above the name's row stays in force")
        << QList<Row>{row({"~", "سعر البيع"}), row({"الاسم"}), row({"شاي", "7"})} << QStringList{"شاي"} << QList<int>{3}
        << QList<int>{} << std::optional<double>(7);
    // A missing column gives no price at all, which differs from a price of 0.
    QTest::newRow("a sheet without a price column")
        << QList<Row>{row({"الاسم", "الكمية"}), row({"شاي", "3"})} << QStringList{"شاي"} << QList<int>{2}
        << QList<int>{} << std::optional<double>();
  }
  void findsTheColumns() {
    QFETCH(QList<Row>, rows);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, productRows);
    QFETCH(QList<int>, skippedRows);
    QFETCH(std::optional<double>, firstPrice);
    const ProductSpreadsheet::Reading reading = ProductSpreadsheet::readProducts(bookOf(rows));
    QStringList read;
    QList<int> numbers;
    for (const ProductImportRow& each : reading.import.rows) {
      read << each.name;
      numbers << each.row;
    }
    // A failed QCOMPARE returns from the test, so the first() below is reached only once the names
    // match, and each data row expects at least one.
    QCOMPARE(read, names);
    QCOMPARE(numbers, productRows);
    QCOMPARE(reading.skippedRows, skippedRows);
    QCOMPARE(reading.import.rows.first().fields.price, firstPrice);
  }

  // A cell is a value, nothing (empty or blank: the product keeps what it has) or refused (counted with its row).
  void readsCells_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<double>>("price");
    QTest::addColumn<std::optional<double>>("stock");
    // The same text goes under both price and stock, so one that neither takes counts 2 and one
    // that only the price refuses counts 1.
    QTest::addColumn<int>("invalid");
    const auto none = std::optional<double>();
    QTest::newRow("plain") << " 12.5 " << std::optional<double>(12.5) << std::optional<double>(12.5) << 0;
    QTest::newRow("Arabic-Indic digits") << "١٢٫٥" << std::optional<double>(12.5) << std::optional<double>(12.5) << 0;
    QTest::newRow("blank") << "  " << none << none << 0;
    // Refused whole, so it is taken neither for 1 nor for 1000.
    QTest::newRow("thousands separator") << "1,000" << none << none << 2;
    QTest::newRow("not a number") << "abc" << none << none << 2;
    // Qt's own text to double conversion accepts "nan" and "inf", so a successful conversion is
    // not enough to let a cell through.
    QTest::newRow("nan") << "nan" << none << none << 2;
    QTest::newRow("infinity") << "inf" << none << none << 2;
    QTest::newRow("negative: a stock may be, a price not") << "-3" << none << std::optional<double>(-3) << 1;
  }
  void readsCells() {
    QFETCH(QString, typed);
    QFETCH(std::optional<double>, price);
    QFETCH(std::optional<double>, stock);
    QFETCH(int, invalid);
    const ProductSpreadsheet::Reading reading =
        ProductSpreadsheet::readProducts(bookOf({kHeaders, row({"شاي", "~", "~", typed, typed})}));
    QCOMPARE(reading.import.rows.size(), 1);
    QCOMPARE(reading.import.rows[0].fields.price, price);
    QCOMPARE(reading.import.rows[0].stock, stock);
    QCOMPARE(reading.invalidCells, invalid);
    // The product is on row 2, under the headers, and its row is listed once even when both of its
    // cells are refused.
    QCOMPARE(reading.invalidRows, invalid > 0 ? QList<int>{2} : QList<int>{});
  }

  // Texts are trimmed; an empty or blank one is left out, so a stored product keeps its own.
  void readsTexts() {
    const ProductSpreadsheet::Reading reading = ProductSpreadsheet::readProducts(
        bookOf({kHeaders, row({" شاي ", " ", "~", "~", "~", " علبة", "6221000000017"})}));
    // value(0) gives a default row if nothing was read, so the comparisons fail instead of the
    // access.
    const ProductImportRow& read = reading.import.rows.value(0);
    QCOMPARE(read.name, QStringLiteral("شاي"));
    QCOMPARE(read.fields.category, std::optional<QString>());
    QCOMPARE(read.fields.unit, std::optional<QString>("علبة"));
    QCOMPARE(read.fields.barcode, std::optional<QString>("6221000000017"));
    QCOMPARE(read.stock, std::optional<double>());
  }

  // What a date cell is to each column of a product row, and a barcode saved from a number column as text.
  void refusesDatesAndReadsBarcodes_data() {
    QTest::addColumn<int>("dateColumn");  // -1: none
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<std::optional<double>>("price");
    QTest::addColumn<std::optional<QString>>("category");
    QTest::addColumn<std::optional<QString>>("readBarcode");
    QTest::addColumn<QList<int>>("invalidRows");
    QTest::addColumn<QList<int>>("skippedRows");
    const QStringList both{"شاي", "سكر"};
    const auto price = std::optional<double>(12);
    const auto category = std::optional<QString>("مشروبات");
    const auto code = std::optional<QString>("6221000000017");
    QTest::newRow("no date") << -1 << "6221000000017" << both << price << category << code << QList<int>{}
                             << QList<int>{};
    QTest::newRow("a date in the price column is refused, not read as its serial")
        << 3 << "6221000000017" << both << std::optional<double>() << category << code << QList<int>{2} << QList<int>{};
    QTest::newRow("a date in the category column makes no category")
        << 1 << "6221000000017" << both << price << std::optional<QString>() << code << QList<int>{2} << QList<int>{};
    QTest::newRow("a date in the barcode column") << 6 << "6221000000017" << both << price << category
                                                  << std::optional<QString>() << QList<int>{2} << QList<int>{};
    // Without a name the whole row is skipped, not counted as holding a refused cell. The first
    // product is then the sugar of row 3, with price 3 and no barcode, as its row ends at the
    // price.
    QTest::newRow("a date for a name: the row is no product")
        << 0 << "6221000000017" << QStringList{"سكر"} << std::optional<double>(3) << std::optional<QString>("عام")
        << std::optional<QString>() << QList<int>{} << QList<int>{2};
    QTest::newRow("a float's text loses its zero fraction")
        << -1 << "123456789014.0" << both << price << category << std::optional<QString>("123456789014") << QList<int>{}
        << QList<int>{};
    // The text stays as it is, final zero included: only a fraction made up of zeros is cut.
    QTest::newRow("a fraction that is not zero stays")
        << -1 << "12345.50" << both << price << category << std::optional<QString>("12345.50") << QList<int>{}
        << QList<int>{};
  }
  void refusesDatesAndReadsBarcodes() {
    QFETCH(int, dateColumn);
    QFETCH(QString, barcode);
    QFETCH(QStringList, names);
    QFETCH(std::optional<double>, price);
    QFETCH(std::optional<QString>, category);
    QFETCH(std::optional<QString>, readBarcode);
    QFETCH(QList<int>, invalidRows);
    QFETCH(QList<int>, skippedRows);
    // The reader gives a date cell the date's text: "2024-01-02" for the serial 45293.
    Row first = row({"شاي", "مشروبات", "8", "12", "5", "علبة", barcode});
    if (dateColumn >= 0) first[dateColumn] = QStringLiteral("2024-01-02");
    SpreadsheetBook book = bookOf({kHeaders, first, row({"سكر", "عام", "2", "3"})});
    // This entry, not the look of the text, marks the cell as a date. Its row and column start at
    // 0, so row 1 here is row 2 in the reading.
    if (dateColumn >= 0) book.sheets[0].dates.insert({1, dateColumn});
    const ProductSpreadsheet::Reading reading = ProductSpreadsheet::readProducts(book);
    QStringList read;
    for (const ProductImportRow& each : reading.import.rows) read << each.name;
    QCOMPARE(read, names);
    const ProductImportRow& product = reading.import.rows.first();
    QCOMPARE(product.fields.price, price);
    QCOMPARE(product.fields.category, category);
    QCOMPARE(product.fields.barcode, readBarcode);
    QCOMPARE(reading.invalidRows, invalidRows);
    // Each case has at most one date cell, so the refused cells and their rows are equal in
    // number.
    QCOMPARE(reading.invalidCells, int(invalidRows.size()));
    QCOMPARE(reading.skippedRows, skippedRows);
  }

  // The time comes from a property of the book, not from a cell, so a sheet with headers alone is
  // enough. Without the property there is no time.
  void readsTheExportTime() {
    SpreadsheetBook book = bookOf({kHeaders});
    QCOMPARE(ProductSpreadsheet::readProducts(book).import.exportedAt, std::optional<DateTime>());
    book.properties.insert(ProductSpreadsheet::kExportedAtProperty, "2026-03-01T10:00:00.250Z");
    QCOMPARE(ProductSpreadsheet::readProducts(book).import.exportedAt, DateTime::parse(u"2026-03-01T10:00:00.250Z"));
  }

  void summarises_data() {
    QTest::addColumn<ProductImportOutcome>("outcome");
    QTest::addColumn<ProductSpreadsheet::Reading>("reading");
    QTest::addColumn<QString>("text");
    QTest::newRow("added and updated only") << ProductImportOutcome{2, 3, {}} << ProductSpreadsheet::Reading{}
                                            << QStringLiteral("تم إضافة 2 منتج جديد، وتحديث 3 منتج موجود.");
    // Twelve names, two more than the summary lists: it names ten and ends with "…", while the
    // count before them still says 12.
    QStringList moved;
    for (int each = 1; each <= 12; ++each) moved << QString::number(each);
    QTest::newRow("skipped rows, refused cells and moved stock")
        << ProductImportOutcome{0, 12, moved} << ProductSpreadsheet::Reading{{}, {4, 9}, 3, {5, 7}}
        << QStringLiteral(
               "تم إضافة 0 منتج جديد، وتحديث 12 منتج موجود.\nتم تخطي 2 صف بسبب نقص البيانات الأساسية.\nتم تخطي 3 "
               "خلية بقيمة غير صالحة وبقيت قيمها السابقة (الصفوف: 5، 7).\nلم تُحدَّث كمية 12 منتج لأن مخزونها تغيّر "
               "بعد تصدير الملف: 1، 2، 3، 4، 5، 6، 7، 8، 9، 10، ….");
  }
  void summarises() {
    QFETCH(ProductImportOutcome, outcome);
    QFETCH(ProductSpreadsheet::Reading, reading);
    QFETCH(QString, text);
    QCOMPARE(ProductSpreadsheet::summary(outcome, reading), text);
  }
};

// Runs on a QCoreApplication, so no display is needed, and nothing here may create a widget or a
// window.
QTEST_GUILESS_MAIN(ProductSpreadsheetTest)
#include "tst_product_spreadsheet.moc"
