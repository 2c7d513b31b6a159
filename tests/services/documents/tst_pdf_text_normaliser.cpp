/*
 * Feeds each row's raw text to the free function fixArabic and compares the whole result, so a
 * stray blank counts as a failure. The rows fix three kinds of outcome: characters replaced by a
 * printable form, characters dropped, and text that must come through untouched. Input with
 * nothing left to print becomes "---".
 */
#include <QtTest>

#include "services/documents/blocks/pdf_text.h"
#include "services/documents/pdf_service.h"

// The normaliser every printed text passes through: what reaches the page for the texts shops really type.
class PdfTextNormaliserTest : public QObject {
  Q_OBJECT

 private slots:
  void fixArabic_data() {
    QTest::addColumn<std::optional<QString>>("input");
    QTest::addColumn<QString>("printed");
    // Wraps the decoded text in a filled optional, so the empty string stays a different case from
    // the "none" row, which holds no value at all.
    const auto text = [](const char* utf8) { return std::optional<QString>(QString::fromUtf8(utf8)); };
    QTest::newRow("none") << std::optional<QString>() << "---";
    QTest::newRow("empty") << text("") << "---";
    QTest::newRow("blanks") << text(" \t \n ") << "---";
    QTest::newRow("zero-width only") << text("\u200B\u200C\u200D\uFEFF") << "---";
    QTest::newRow("yeh kept at a word's end") << text("علي") << "علي";
    QTest::newRow("yeh kept before a word") << text("علي محمد") << "علي محمد";
    QTest::newRow("number sign") << text("فاتورة #15") << "فاتورة رقم 15";
    QTest::newRow("vertical bar") << text("نقدا|آجل") << "نقدا-آجل";
    QTest::newRow("arabic-indic digits") << text("٠١٢٣٤٥٦٧٨٩") << "0123456789";
    QTest::newRow("persian digits") << text("۰۱۲۳۴۵۶۷۸۹") << "0123456789";
    QTest::newRow("arabic percent") << text("١٥٪") << "15%";
    QTest::newRow("arabic punctuation kept") << text("شاي، سكر؟") << "شاي، سكر؟";
    QTest::newRow("persian and urdu letters") << text("پ چ گ ژ ی ک ٹ") << "پ چ گ ژ ی ک ٹ";
    QTest::newRow("currency signs") << text("€ $ ﷼ £") << "€ $ ﷼ £";
    QTest::newRow("short vowels and shadda") << text("مُحَمَّدٌ") << "محمد";
    QTest::newRow("plus sign") << text("+250") << "+250";
    QTest::newRow("accented latin") << text("Café Noël") << "Café Noël";
    QTest::newRow("emoji alone") << text("😀") << "---";
    // An emoji is dropped without leaving a gap, while the "emoji alone" row above falls back to
    // the dashes because nothing remains.
    QTest::newRow("emoji after a name") << text("علي😀") << "علي";
    QTest::newRow("direction and zero-width marks") << text("\u200Fعلي\u200D\u2066 12\u2069") << "علي 12";
    QTest::newRow("controls") << text("a\u0001b\u007Fc") << "abc";
    QTest::newRow("two lines") << text("شارع النيل\nالجيزة") << "شارع النيل الجيزة";
    QTest::newRow("runs of blanks") << text("  تقرير   المخزون  ") << "تقرير المخزون";
    QTest::newRow("no-break space") << text("تقرير\u00A0المخزون") << "تقرير المخزون";
    QTest::newRow("ascii marks") << text("a;b?c!d*e=f&g'h<i>j[k]l{m}n~o") << "a;b?c!d*e=f&g'h<i>j[k]l{m}n~o";
    QTest::newRow("label with trailing blank") << text("إجمالي الأصناف: ") << "إجمالي الأصناف:";
    QTest::newRow("footer line") << text("Zelmora | صفحة 2 من 5") << "Zelmora - صفحة 2 من 5";
  }
  void fixArabic() {
    QFETCH(std::optional<QString>, input);
    QFETCH(QString, printed);
    // The leading :: is needed: inside the class the slot of the same name hides the free
    // function.
    QCOMPARE(::fixArabic(input), printed);
  }
};

// Plain string work needs no GUI application, so a core one is enough.
QTEST_GUILESS_MAIN(PdfTextNormaliserTest)
#include "tst_pdf_text_normaliser.moc"
