#include <QtTest>

#include "services/documents/pdf_service.h"
#include "services/documents/pdf_text.h"

// The normaliser every printed text passes through: what reaches the page for the texts shops really type.
class PdfTextNormaliserTest : public QObject {
  Q_OBJECT

 private slots:
  void fixArabic_data() {
    QTest::addColumn<std::optional<QString>>("input");
    QTest::addColumn<QString>("printed");
    const auto text = [](const char* utf8) { return std::optional<QString>(QString::fromUtf8(utf8)); };
    QTest::newRow("none") << std::optional<QString>() << "---";
    QTest::newRow("empty") << text("") << "---";
    QTest::newRow("blanks") << text(" \t \n ") << "---";
    QTest::newRow("zero-width only") << text("\u200B\u200C\u200D\uFEFF") << "---";
    QTest::newRow("final yeh alone") << text("علي") << "على";
    QTest::newRow("final yeh before a word") << text("علي محمد") << "على محمد";
    QTest::newRow("yeh inside a word") << text("عليها") << "عليها";
    QTest::newRow("yeh before tatweel") << text("عليـ") << "عليـ";
    QTest::newRow("yeh before a digit") << text("علي5") << "على5";
    QTest::newRow("number sign") << text("فاتورة #15") << "فاتورة رقم 15";
    QTest::newRow("vertical bar") << text("نقدا|آجل") << "نقدا-آجل";
    QTest::newRow("arabic-indic digits") << text("٠١٢٣٤٥٦٧٨٩") << "0123456789";
    QTest::newRow("persian digits") << text("۰۱۲۳۴۵۶۷۸۹") << "0123456789";
    QTest::newRow("arabic percent") << text("١٥٪") << "15%";
    QTest::newRow("arabic comma") << text("شاي، سكر") << "شاى, سكر";
    QTest::newRow("persian yeh and kaf") << text("کیک") << "كيك";
    QTest::newRow("short vowels and shadda") << text("مُحَمَّدٌ") << "محمد";
    QTest::newRow("arabic question mark") << text("هل دفع؟") << "هل دفع";
    QTest::newRow("plus sign") << text("+250") << "250";
    QTest::newRow("accented latin") << text("Café") << "Caf";
    QTest::newRow("emoji alone") << text("😀") << "---";
    QTest::newRow("emoji after a yeh") << text("علي😀") << "على";
    QTest::newRow("letters beyond yeh") << text("پچگٱ") << "---";
    QTest::newRow("two lines") << text("شارع النيل\nالجيزة") << "شارع النيل الجيزة";
    QTest::newRow("runs of blanks") << text("  تقرير   المخزون  ") << "تقرير المخزون";
    QTest::newRow("no-break space") << text("تقرير\u00A0المخزون") << "تقرير المخزون";
    QTest::newRow("kept marks") << text("a.b,c(d)e-f:g_h/i%j@k") << "a.b,c(d)e-f:g_h/i%j@k";
    QTest::newRow("dropped marks") << text("a;b?c!d*e=f&g$h'i\"j<k>l[m]n{o}p\\q^r`s~t") << "abcdefghijklmnopqrst";
    QTest::newRow("label with trailing blank") << text("إجمالي الأصناف: ") << "إجمالى الأصناف:";
    QTest::newRow("footer line") << text("Zelmora | صفحة 2 من 5") << "Zelmora - صفحة 2 من 5";
  }
  void fixArabic() {
    QFETCH(std::optional<QString>, input);
    QFETCH(QString, printed);
    QCOMPARE(::fixArabic(input), printed);
  }

  void finalYehRuleAlone() {
    QCOMPARE(::cleanArabicPdfText(QString()), QString());
    QCOMPARE(::cleanArabicPdfText(QStringLiteral("علي  ")), QStringLiteral("على  "));
    QCOMPARE(::cleanArabicPdfText(QStringLiteral("عليٌ")), QStringLiteral("عليٌ"));
  }
};

QTEST_GUILESS_MAIN(PdfTextNormaliserTest)
#include "tst_pdf_text_normaliser.moc"
