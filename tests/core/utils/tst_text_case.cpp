#include <QtTest>

#include "core/utils/text_case.h"

// The lower-casing a catalogue's search is worked out with gives what QString::toLower gives, for every character
// and for the texts a shop names its products with.
class TextCaseTest : public QObject {
  Q_OBJECT

 private slots:
  void everyCharacterOfTheBasicPlane() {
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const QString one{QChar(char16_t(c))};
      QVERIFY2(TextCase::lower(one) == one.toLower(), qPrintable(QString::number(uint(c), 16)));
    }
  }

  void texts_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Arabic") << QStringLiteral("أرز بسمتي ٥ كيلو");
    QTest::newRow("Arabic with Latin capitals") << QStringLiteral("شاي Lipton أخضر");
    QTest::newRow("Arabic presentation forms") << QStringLiteral("\uFEFB\uFDF2 ﻻ");
    QTest::newRow("digits and a barcode") << QStringLiteral("6221234567890");
    QTest::newRow("Latin capitals") << QStringLiteral("ABC-1");
    QTest::newRow("Latin accents") << QStringLiteral("Café ÉCLAIR");
    QTest::newRow("Greek and Cyrillic") << QStringLiteral("ΣΟΦΙΑ Москва");
    QTest::newRow("Turkish dotted I") << QStringLiteral("İSTANBUL");
    QTest::newRow("beyond the basic plane") << QStringLiteral("𐐀 𝐀");
    QTest::newRow("empty") << QString();
  }
  void texts() {
    QFETCH(QString, text);
    QCOMPARE(TextCase::lower(text), text.toLower());
  }
};

QTEST_GUILESS_MAIN(TextCaseTest)
#include "tst_text_case.moc"
