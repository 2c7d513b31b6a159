#include <QtTest>

#include "core/utils/lower_texts.h"
#include "core/utils/text_case.h"

namespace {

struct Named {
  std::optional<QString> name;
};

const QString* nameOf(const Named& record) {
  return record.name ? &*record.name : nullptr;
}

QStringList lowered(const LowerTexts<Named>& texts, qsizetype count) {
  QStringList all;
  for (qsizetype i = 0; i < count; ++i) all << texts.at(i);
  return all;
}

}  // namespace

// The lower-casing a catalogue's search is worked out with gives what QString::toLower gives, for every character
// and for the texts a shop names its products with, and a reload of the list gives it for every text.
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

  // A reload keeps the lower-cased text of a record left as it was and works out that of a record changed, even to a
  // text of the same length, or moved to another place; a record that loses its text has none, and a shorter list
  // has no more.
  void aReloadLowersWhatChanged() {
    LowerTexts<Named> texts(&nameOf);
    QList<Named> records{{"Tea"}, {"RICE"}, {std::nullopt}, {"Salt"}};
    texts.load(records);
    QCOMPARE(lowered(texts, 4), (QStringList{"tea", "rice", "", "salt"}));
    const QString keptTea = texts.at(0);

    records[1].name = QStringLiteral("MILK");
    records[2].name = QStringLiteral("Oil");
    records.insert(3, Named{"Bread"});
    texts.load(records);
    QCOMPARE(lowered(texts, 5), (QStringList{"tea", "milk", "oil", "bread", "salt"}));
    QVERIFY(texts.at(0).isSharedWith(keptTea));

    records[0].name.reset();
    records.removeLast();
    texts.load(records);
    QCOMPARE(texts.all().size(), size_t(4));
    QCOMPARE(lowered(texts, 4), (QStringList{"", "milk", "oil", "bread"}));
  }

  // Whether the texts ascend is what a pass over them tells, after each reload: one that moves the first text to the
  // end or the last to the front, one that changes a text and keeps the order, a record losing its text, a list
  // grown, and reloads whose answer was not asked in between.
  void whetherTheTextsAscendFollowsEveryReload() {
    LowerTexts<Named> texts(&nameOf);
    QList<Named> records{{"أرز"}, {"زيت"}, {"سكر"}, {"شاي"}};
    const auto reload = [&](bool ask) {
      texts.load(records);
      if (!ask) return;
      const bool ascending = std::is_sorted(records.begin(), records.end(), [](const Named& a, const Named& b) {
        return a.name.value_or(QString()) < b.name.value_or(QString());
      });
      QCOMPARE(texts.ascending(), ascending);
    };
    reload(true);
    // Each reload after a record's text is set (none: the record loses it), asked about or not.
    struct Step {
      qsizetype at;
      std::optional<QString> name;
      bool ask = true;
    };
    const QList<Step> steps{
        {0, "ينسون"},
        {0, "أرز"},
        {3, "آس"},
        {3, "شاي"},
        {1, "زيتون"},
        {2, std::nullopt},
        {2, "سكر"},
        // Broken at a reload not asked about, then another text changed: the order is not the one known to ascend.
        {0, "ينسون", false},
        {3, "صابون"},
        {0, "أرز"}};
    for (const Step& step : steps) {
      records[step.at].name = step.name;
      reload(step.ask);
    }
    records.append(Named{"باذنجان"});
    reload(true);
  }
};

QTEST_GUILESS_MAIN(TextCaseTest)
#include "tst_text_case.moc"
