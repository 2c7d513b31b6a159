/*
 * Checks an autocomplete filter directly, with no field or list on screen. A table pairs each
 * typed text with the options expected from one fixed list, and every row gets a fresh filter, so
 * no row depends on another. A separate case follows the flag that choosing an option sets and a
 * new text clears.
 */
#include <QtTest>

#include "presentation/widgets/controls/autocomplete_filter.h"

// The proposals an autocomplete field offers for a typed text.
class AutocompleteFilterTest : public QObject {
  Q_OBJECT

 private slots:
  void proposals_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("matches");
    const QStringList all{"Pepsi can", "pepper", "شاي أخضر", "شاي أحمر", "كرتونة"};
    QTest::newRow("empty: every option in order") << "" << all;
    QTest::newRow("capitals match small letters") << "PEP" << QStringList{"Pepsi can", "pepper"};
    QTest::newRow("small letters match capitals") << "pepsi" << QStringList{"Pepsi can"};
    QTest::newRow("Arabic as typed") << "شاي أ" << QStringList{"شاي أخضر", "شاي أحمر"};
    // The blank is looked for anywhere in an option, not just at its start; "pepper" and "كرتونة"
    // contain none and drop out.
    QTest::newRow("a blank is not trimmed") << " " << QStringList{"Pepsi can", "شاي أخضر", "شاي أحمر"};
    QTest::newRow("nothing matches") << "zz" << QStringList{};
  }
  void proposals() {
    QFETCH(QString, typed);
    QFETCH(QStringList, matches);
    AutocompleteFilter filter;
    // Keep this list equal to the one in proposals_data, in the same order: QCOMPARE compares
    // string lists position by position.
    filter.setOptions({"Pepsi can", "pepper", "شاي أخضر", "شاي أحمر", "كرتونة"});
    filter.setText(typed);
    QCOMPARE(filter.matches(), matches);
  }

  // A chosen proposal becomes the text and hides the list until the text changes again.
  void aChoiceHidesTheProposalsUntilTheTextChanges() {
    AutocompleteFilter filter;
    filter.setOptions({"pepper"});
    filter.choose("pepper");
    QCOMPARE(filter.text(), QStringLiteral("pepper"));
    QVERIFY(filter.chosen());
    filter.setText("peppe");
    QVERIFY(!filter.chosen());
  }
};

QTEST_MAIN(AutocompleteFilterTest)
#include "tst_autocomplete_filter.moc"
