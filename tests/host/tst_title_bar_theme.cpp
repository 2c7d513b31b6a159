/*
 * Runs darkTitleBar over stored values and checks both parts of its optional answer: whether the
 * title bar is to be changed at all and, if so, whether to dark.
 */
#include <QtTest>

#include "title_bar_theme.h"

// The title bar after the user's "AppsUseLightTheme" preference.
class TitleBarThemeTest : public QObject {
  Q_OBJECT

 private slots:
  void followsTheAppMode_data() {
    QTest::addColumn<bool>("preferenceSet");
    QTest::addColumn<uint>("appsUseLightTheme");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("dark");
    QTest::newRow("0: dark apps") << true << 0u << true << true;
    QTest::newRow("1: light apps") << true << 1u << true << false;
    QTest::newRow("any other value: light apps") << true << 2u << true << false;
    // The dark column is a filler here, since it is compared only when changed is true.
    QTest::newRow("no preference: left alone") << false << 0u << false << false;
  }
  void followsTheAppMode() {
    QFETCH(bool, preferenceSet);
    QFETCH(uint, appsUseLightTheme);
    QFETCH(bool, changed);
    QFETCH(bool, dark);
    // 0 is a real preference, for dark, so absence is passed as nullopt and not as a number.
    const std::optional<bool> decision =
        darkTitleBar(preferenceSet ? std::optional<std::uint32_t>(appsUseLightTheme) : std::nullopt);
    QCOMPARE(decision.has_value(), changed);
    if (changed) QCOMPARE(*decision, dark);
  }
};

QTEST_APPLESS_MAIN(TitleBarThemeTest)
#include "tst_title_bar_theme.moc"
