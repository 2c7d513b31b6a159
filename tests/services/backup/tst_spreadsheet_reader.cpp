/*
 * Packs small workbooks into zip archives in memory and checks what readSpreadsheet makes of the
 * bytes: sheet names, rows, date cells and custom properties, or the SpreadsheetError it throws.
 * The data functions put together a Parts list, through oneSheet or styledSheet where one sheet is
 * enough, and zipOf turns that list into the bytes a test reads. Expected rows are lists of
 * optional texts in which an empty optional stands for a cell without a value, and expected date
 * cells are zero-based row and column pairs. The tests share no state, so they can run in any
 * order.
 */
#include <zip.h>

#include <QTest>

#include "services/backup/spreadsheet_reader.h"

using Parts = QList<std::pair<QString, QByteArray>>;
using Rows = QList<QList<std::optional<QString>>>;
using Cells = QList<std::pair<int, int>>;  // (row index, column)
// QTest columns and QFETCH need these types known to the meta-type system. The aliases also let
// types with commas between their template arguments pass through the macro as a single argument.
Q_DECLARE_METATYPE(Parts)
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(Cells)
Q_DECLARE_METATYPE(SpreadsheetLimits)

#ifndef Q_MOC_RUN
namespace {

// A zip archive of the given parts, written in memory through libzip; `password` encrypts every part.
QByteArray zipOf(const Parts& parts, const char* password = nullptr) {
  zip_error_t error;
  zip_error_init(&error);
  // Starts as an empty buffer that libzip can write to; the finished archive ends up in it.
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  // The archive owns the source once opened and gives up its reference in zip_close. This extra
  // reference keeps the buffer alive so that it can be read back afterwards; zip_source_free below
  // releases it.
  zip_source_keep(buffer);
  for (const auto& [name, data] : parts) {
    // libzip reads part data as late as zip_close and then frees it, because the last argument of
    // zip_source_buffer is 1. So the data must be a malloc copy rather than the QByteArray's own
    // memory. The extra byte keeps the request above zero for an empty part.
    auto* copy = static_cast<char*>(malloc(size_t(data.size()) + 1));
    memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(data.size()), 1);
    const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (password) zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, password);
  }
  // The parts are compressed, encrypted and written here; before this call the buffer holds no
  // archive.
  zip_close(archive);
  zip_source_open(buffer);
  // The size is the position at the end. The seek back to the start has to follow, or the read
  // would begin at the end and give nothing.
  zip_source_seek(buffer, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(buffer);
  zip_source_seek(buffer, 0, SEEK_SET);
  QByteArray bytes(size, '\0');
  zip_source_read(buffer, bytes.data(), zip_uint64_t(size));
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

// Names the main document and a custom properties part. oneSheet adds no docProps/custom.xml, so
// the tests built on it also expect a link to a missing properties part not to stop the read.
const QByteArray kRootRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties" Target="docProps/custom.xml"/></Relationships>)";

// One sheet "S" at xl/worksheets/sheet1.xml holding `sheetData`, with the shared strings given.
Parts oneSheet(const QByteArray& sheetData, const QByteArray& sharedStrings = {}) {
  // The `r:id` of the sheet, rId1, leads through the workbook's relationships to
  // worksheets/sheet1.xml, which is relative to xl/. Names and ids must agree across these parts,
  // or the sheet is not found.
  Parts parts{
      {QStringLiteral("_rels/.rels"), kRootRels},
      {QStringLiteral("xl/workbook.xml"),
       R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {QStringLiteral("xl/_rels/workbook.xml.rels"),
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)"},
      {QStringLiteral("xl/worksheets/sheet1.xml"),
       R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + sheetData +
           "</sheetData></worksheet>"}};
  // The relationship to sharedStrings.xml is there even when the part is not, so sheets without
  // shared strings also cover that missing target.
  if (!sharedStrings.isEmpty())
    parts.append(
        {QStringLiteral("xl/sharedStrings.xml"),
         R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" + sharedStrings + "</sst>"});
  return parts;
}

// Gives an optional so that present cells and std::nullopt can stand side by side in a Rows
// literal. The bytes are taken as UTF-8, which the Arabic texts need.
std::optional<QString> text(const char* value) {
  return QString::fromUtf8(value);
}

// `oneSheet` with the cell styles given (the <cellXfs> entries, under the custom number formats given), in a
// workbook counting its dates from 1904 when asked.
Parts styledSheet(const QByteArray& sheetData, const QByteArray& numberFormats, const QByteArray& cellFormats,
                  bool from1904 = false) {
  Parts parts = oneSheet(sheetData);
  // Bound by reference, so the replacements below edit the parts in the list itself and not
  // copies.
  for (auto& [name, data] : parts) {
    if (name == QStringLiteral("xl/_rels/workbook.xml.rels"))
      data.replace(
          "</Relationships>",
          R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)");
    // The workbook properties go in front of the sheets, as the schema orders them.
    if (name == QStringLiteral("xl/workbook.xml") && from1904)
      data.replace("<sheets>", R"(<workbookPr date1904="1"/><sheets>)");
  }
  // The date format inside cellStyleXfs is a decoy. A cell's `s` counts the entries of cellXfs
  // alone; were the decoy counted too, every index would shift by one, and `s="1"` in the 1904 row
  // below would pick the general format instead of the date.
  parts.append({QStringLiteral("xl/styles.xml"),
                R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts>)" +
                    numberFormats + "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>" +
                    cellFormats + "</cellXfs></styleSheet>"});
  return parts;
}

}  // namespace
#endif

// QTest pairs a slot with the `_data` slot of the same name: the data slot fills the table first,
// then the test slot runs once for each of its rows.
class TestSpreadsheetReader : public QObject {
  Q_OBJECT

 private slots:
  void readsCells_data();
  void readsCells();
  // A number shown as a date reads as the date the sheet shows, and is known as a date.
  void readsDates_data();
  void readsDates();
  // The workbook's order rules, not the parts' names; a sheet whose part is missing is passed over.
  void followsWorkbookOrderAndRelationships();
  void refusesWhatIsNoWorkbook_data();
  void refusesWhatIsNoWorkbook();
};

// moc reads no further: its lexer takes the XML in the raw strings below for code.
#ifndef Q_MOC_RUN

void TestSpreadsheetReader::readsCells_data() {
  QTest::addColumn<Parts>("parts");
  QTest::addColumn<Rows>("rows");
  // A cell that is absent from the sheet but stands before a present one in its row.
  const auto none = std::optional<QString>();
  // The value of a `t="s"` cell is an index into the shared strings: 0 gives the plain entry, 1
  // the entry whose two runs are joined into one text. The "x" inside rPh is a reading aid and
  // must not be added to it.
  QTest::newRow("shared strings, plain and rich text, phonetic runs left out")
      << oneSheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)",
                  "<si><t>سكر</t></si><si><r><rPr><b/></rPr><t>أرز </t></r><r><t>بسمتي</t></r>"
                  "<rPh><t>x</t></rPh></si>")
      << Rows{{text("سكر"), text("أرز بسمتي")}};
  QTest::newRow("inline strings, plain and in runs")
      << oneSheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>شاي</t></is></c>)"
                  R"(<c r="B1" t="inlineStr"><is><r><t>قهوة </t></r><r><t>عربية</t></r></is></c></row>)")
      << Rows{{text("شاي"), text("قهوة عربية")}};
  // Row 2 comes first, so index 0 is an empty row; C2 is column 2, so two empty cells precede the
  // 7. Row 3 is absent and leaves another empty row. The second cell of row 4 has no reference and
  // takes the column after A4.
  QTest::newRow("sparse cells and rows placed by reference")
      << oneSheet(R"(<row r="2"><c r="C2"><v>7</v></c></row><row r="4"><c r="A4"><v>1</v></c><c><v>2</v></c></row>)")
      << Rows{{}, {none, none, text("7")}, {}, {text("1"), text("2")}};
  // Long numbers such as phone numbers must come out digit for digit: 6.281234567890E12 and
  // 6281234567890 give the same text, and 1E-3 gives 0.001. A boolean cell holding 1 reads as
  // TRUE.
  QTest::newRow("numbers as text without exponent")
      << oneSheet(R"(<row r="1"><c r="A1"><v>6281234567890</v></c><c r="B1"><v>6.281234567890E12</v></c>)"
                  R"(<c r="C1" t="n"><v>12.5</v></c><c r="D1"><v>1E-3</v></c><c r="E1" t="b"><v>1</v></c></row>)")
      << Rows{{text("6281234567890"), text("6281234567890"), text("12.5"), text("0.001"), text("TRUE")}};
  // B1 has a style but no value and is the last cell, so the row ends after A1 with no empty entry
  // behind it. The workbook has no styles part, so the style index leads nowhere and must not fail
  // the read.
  QTest::newRow("a formula gives its cached result; an empty cell gives none")
      << oneSheet(R"(<row r="1"><c r="A1" t="str"><f>B1&amp;"x"</f><v>ax</v></c><c r="B1" s="1"/></row>)")
      << Rows{{text("ax")}};
  // Elements and the `rel:id` attribute must be matched by namespace, since the prefixes differ
  // from those in the other workbooks. The target begins with a slash and is therefore resolved
  // from the archive's root, not from xl/.
  QTest::newRow("namespace prefixes")
      << Parts{{QStringLiteral("_rels/.rels"), kRootRels},
               {QStringLiteral("xl/workbook.xml"),
                R"(<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><x:sheets><x:sheet name="S" sheetId="1" rel:id="R9"/></x:sheets></x:workbook>)"},
               {QStringLiteral("xl/_rels/workbook.xml.rels"),
                R"(<p:Relationships xmlns:p="http://schemas.openxmlformats.org/package/2006/relationships"><p:Relationship Id="R9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/data/one.xml"/></p:Relationships>)"},
               {QStringLiteral("xl/data/one.xml"),
                R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData><x:row r="1"><x:c r="B1" t="inlineStr"><x:is><x:t>ملح</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>)"}}
      << Rows{{none, text("ملح")}};
}

void TestSpreadsheetReader::readsCells() {
  // A SpreadsheetError is turned into a failure that shows its message. QFAIL and QCOMPARE return
  // from the function, so sheets[0] is reached only when there is exactly one sheet.
  QFETCH(Parts, parts);
  QFETCH(Rows, rows);
  SpreadsheetBook book;
  try {
    book = readSpreadsheet(zipOf(parts));
  } catch (const SpreadsheetError& error) {
    QFAIL(error.what());
  }
  QCOMPARE(book.sheets.size(), 1);
  QCOMPARE(book.sheets[0].name, QStringLiteral("S"));
  QCOMPARE(book.sheets[0].rows, rows);
}

void TestSpreadsheetReader::readsDates_data() {
  QTest::addColumn<Parts>("parts");
  QTest::addColumn<Rows>("rows");
  QTest::addColumn<Cells>("dates");
  // Styles: 0 general, 1 the built-in short date, 2 a custom date and time, 3 a number whose quoted suffix holds
  // date letters, 4 a currency format in brackets, 5 elapsed hours.
  const QByteArray formats =
      R"(<numFmt numFmtId="164" formatCode="yyyy/mm/dd\ hh:mm"/><numFmt numFmtId="165" formatCode="0.00&quot; day&quot;"/>)"
      R"(<numFmt numFmtId="166" formatCode="[$EGP-3801]\ #,##0.00"/><numFmt numFmtId="167" formatCode="[h]:mm"/>)";
  // A cell's `s` is a position in this list, not a format id: `s="2"` picks the third entry,
  // format 164.
  const QByteArray styles =
      R"(<xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/>)"
      R"(<xf numFmtId="167"/>)";
  // A1 and D1 hold the same 45293, and the style alone decides between date and number. Half a day
  // in 45366.5 gives 12:00, and 0.25 is six hours on day zero, 1899-12-30. Serials 59 and 61 lie
  // on either side of 60, the 29 February 1900 that spreadsheets count although it did not exist,
  // so they must read as neighbouring days, 28 February and 1 March.
  QTest::newRow("date styles, and numbers that only look dated")
      << styledSheet(R"(<row r="1"><c r="A1" s="1"><v>45293</v></c><c r="B1" s="2"><v>45366.5</v></c>)"
                     R"(<c r="C1" s="3"><v>12.5</v></c><c r="D1" s="4"><v>45293</v></c><c r="E1" s="0"><v>7</v></c>)"
                     R"(</row><row r="2"><c r="B2" s="5"><v>0.25</v></c>)"
                     R"(<c r="C2" s="1"><v>59</v></c><c r="D2" s="1"><v>61</v></c></row>)",
                     formats, styles)
      << Rows{{text("2024-01-02"), text("2024-03-15 12:00:00"), text("12.5"), text("45293"), text("7")},
              {std::nullopt, text("1899-12-30 06:00:00"), text("1900-02-28"), text("1900-03-01")}}
      << Cells{{0, 0}, {0, 1}, {1, 1}, {1, 2}, {1, 3}};
  // Day 0 is 1904-01-01 in this counting. Format 14 is built in, so the list of custom formats can
  // stay empty.
  QTest::newRow("a workbook counting from 1904") << styledSheet(R"(<row r="1"><c r="A1" s="1"><v>0</v></c></row>)", {},
                                                                R"(<xf numFmtId="0"/><xf numFmtId="14"/>)", true)
                                                 << Rows{{text("1904-01-01")}} << Cells{{0, 0}};
  // The cell holds ISO text and no style; its type alone must mark it as a date.
  QTest::newRow("a cell stored as a date") << oneSheet(R"(<row r="1"><c r="B1" t="d"><v>2024-05-01</v></c></row>)")
                                           << Rows{{std::nullopt, text("2024-05-01")}} << Cells{{0, 1}};
}

void TestSpreadsheetReader::readsDates() {
  QFETCH(Parts, parts);
  QFETCH(Rows, rows);
  QFETCH(Cells, dates);
  SpreadsheetBook book;
  try {
    book = readSpreadsheet(zipOf(parts));
  } catch (const SpreadsheetError& error) {
    QFAIL(error.what());
  }
  // value(0) gives an empty sheet when none was read, so the comparison fails instead of indexing
  // past the end, and sheets[0] below is reached only after the rows have matched.
  QCOMPARE(book.sheets.value(0).rows, rows);
  // Compared as a set: the order of the cells does not matter, but a number wrongly taken for a
  // date fails as much as a date that was missed.
  const QSet<std::pair<int, int>> expected(dates.begin(), dates.end());
  QCOMPARE(book.sheets[0].dates, expected);
}

void TestSpreadsheetReader::followsWorkbookOrderAndRelationships() {
  const auto sheet = [](const char* value) {
    // Wrapped in a QByteArray because two plain character pointers cannot be added.
    return QByteArray(
               R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>)") +
           value + "</t></is></c></row></sheetData></worksheet>";
  };
  // The workbook lists ids b, c, a. Target b has `.` and `..` steps that come down to
  // xl/worksheets/sheet2.xml, c points to a part that is not in the archive, and a is sheet1.xml.
  // So two sheets are expected, "2" before "1", although the archive holds the parts the other way
  // round.
  const Parts parts{
      {QStringLiteral("_rels/.rels"), kRootRels},
      {QStringLiteral("docProps/custom.xml"),
       R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"><property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="exported"><vt:lpwstr>2026-01-02</vt:lpwstr></property></Properties>)"},
      {QStringLiteral("xl/workbook.xml"),
       R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="ثاني" sheetId="2" r:id="b"/><sheet name="مفقود" sheetId="3" r:id="c"/><sheet name="أول" sheetId="1" r:id="a"/></sheets></workbook>)"},
      {QStringLiteral("xl/_rels/workbook.xml.rels"),
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="a" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="b" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="./worksheets/../worksheets/sheet2.xml"/><Relationship Id="c" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/gone.xml"/></Relationships>)"},
      {QStringLiteral("xl/worksheets/sheet1.xml"), sheet("1")},
      {QStringLiteral("xl/worksheets/sheet2.xml"), sheet("2")}};
  const SpreadsheetBook book = readSpreadsheet(zipOf(parts));
  QCOMPARE(book.sheets.size(), 2);
  QCOMPARE(book.sheets[0].name, QStringLiteral("ثاني"));
  QCOMPARE(book.sheets[0].rows, Rows{{text("2")}});
  QCOMPARE(book.sheets[1].rows, Rows{{text("1")}});
  QCOMPARE(book.properties.value(QStringLiteral("exported")), QStringLiteral("2026-01-02"));
}

void TestSpreadsheetReader::refusesWhatIsNoWorkbook_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<SpreadsheetLimits>("limits");
  // Only two row elements, but the second one is placed at row 3, so the sheet spans three rows. A
  // cap of 2 must therefore go by position, not by the number of elements.
  const QByteArray rows =
      QByteArray(R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="3"><c r="A3"><v>1</v></c></row>)");
  SpreadsheetLimits twoRows;
  twoRows.rows = 2;
  SpreadsheetLimits tinyUnpacked;
  // The root relationships alone are longer than 200 bytes once unpacked.
  tinyUnpacked.unpackedBytes = 200;
  SpreadsheetLimits tinyArchive;
  tinyArchive.archiveBytes = 100;
  QTest::newRow("old binary format or encrypted")
      << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest", 12) << SpreadsheetLimits();
  QTest::newRow("not an archive") << QByteArray("name,price\nسكر,5\n") << SpreadsheetLimits();
  // A proper zip archive, so the refusal has to come from the parts it lacks, not from the
  // container.
  QTest::newRow("OpenDocument") << zipOf(
                                       {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                                        {QStringLiteral("content.xml"), "<office:document-content/>"}})
                                << SpreadsheetLimits();
  // The cells are the same as in the cap rows below; the encryption is what must be refused.
  QTest::newRow("encrypted parts") << zipOf(oneSheet(rows), "secret") << SpreadsheetLimits();
  // The `c` element is still open when its row closes, so the sheet is not well-formed XML.
  QTest::newRow("malformed sheet") << zipOf(oneSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")) << SpreadsheetLimits();
  // This row and the next two use the same archive content; each lowers a single limit and leaves
  // the others at their defaults.
  QTest::newRow("row count over its cap") << zipOf(oneSheet(rows)) << twoRows;
  QTest::newRow("unpacked size over its cap") << zipOf(oneSheet(rows)) << tinyUnpacked;
  QTest::newRow("archive over its cap") << zipOf(oneSheet(rows)) << tinyArchive;
}

void TestSpreadsheetReader::refusesWhatIsNoWorkbook() {
  QFETCH(QByteArray, bytes);
  QFETCH(SpreadsheetLimits, limits);
  // The type of the exception is what is checked. Another type fails the test, as does a read that
  // succeeds; the message is not compared.
  QVERIFY_THROWS_EXCEPTION(SpreadsheetError, readSpreadsheet(bytes, limits));
}

#endif

QTEST_GUILESS_MAIN(TestSpreadsheetReader)
#include "tst_spreadsheet_reader.moc"
