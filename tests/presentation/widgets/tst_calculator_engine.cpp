/*
 * Feeds key sequences to a calculator engine and compares the four texts it then reports. Each
 * table row is one string of keys, split at the blanks and pressed one by one on a new engine, so
 * no result carries over between rows. Separate cases check the static helpers for number texts
 * and for the button's position, which need no engine object, and the copy to the clipboard.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include "presentation/widgets/tools/calculator_engine.h"

// The calculator's keys as a cashier taps them, each sequence with the display and the expression it leaves.
class CalculatorEngineTest : public QObject {
  Q_OBJECT

 private slots:
  void keysGiveTheDisplay_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("mainText");
    QTest::addColumn<QString>("firstOperand");
    QTest::addColumn<QString>("pendingOperator");
    // Keys are separated by single blanks, so a number is typed digit by digit: "1 0 ÷ 4 =" is
    // five presses. Rows that leave out the last two arguments expect no stored operand and no
    // waiting operator.
    const auto row = [](const char* name, const QString& keys, const QString& display, const QString& main,
                        const QString& first = {}, const QString& op = {}) {
      QTest::newRow(name) << keys.split(' ') << display << main << first << op;
    };
    // 2 + 3 is worked out when × arrives, then 5 × 4 = 20; with precedence it would be 14.
    row("left to right, no precedence", "2 + 3 × 4 =", "20", "20");
    row("a division by 0 gives 0", "7 ÷ 0 =", "0", "0");
    // The 5 on the display serves as the second operand too: 5 + 5 = 10.
    row("= after an operator reuses the number", "5 + =", "10", "10");
    row("the same for a product", "5 × =", "25", "25");
    row("= after a result does nothing", "2 + 3 = =", "5", "5");
    row("a second operator replaces the first", "8 + - 3 =", "5", "5");
    row("after a result a digit starts anew", "2 + 3 = 7", "7", "7");
    row("after a result an operator goes on", "2 + 3 = × 2 =", "10", "10");
    // Doubles cannot hold 0.1 or 0.2 exactly. The text has the fewest digits that read back as the
    // same double, which here takes 17.
    row("shortest round trip", "0 . 1 + 0 . 2 =", "0.30000000000000004", "0.30000000000000004");
    row("a fraction", "1 0 ÷ 4 =", "2.5", "2.5");
    row("a whole quotient", "6 ÷ 2 =", "3", "3");
    row("a negative result", "0 - 5 =", "-5", "-5");
    // In floating point -5 × 0 is a zero with its sign bit set, and the text keeps that sign.
    row("negative zero", "0 - 5 = × 0 =", "-0", "-0");
    row("a second point is ignored", "1 . 2 . 3", "1.23", "1.23");
    row("and the number still reads", "1 . 5 . + 1 =", "2.5", "2.5");
    row("a lone point", ".", ".", ".");
    row("a point then a digit reads", ". 5 + 1 =", "1.5", "1.5");
    row("the main line is blank after an operator", "5 +", "5", "", "5", "+");
    row("backspace on one character gives 0", "7 ←", "0", "0");
    row("backspace shortens", "1 2 3 ←", "12", "12");
    row("backspace on -5 leaves a minus that counts as 0", "0 - 5 = ← + 2 =", "2", "2");
    // The result 5 shows that backspace made the second operand 0; a reused 5 would have given 10.
    row("backspace while the second number is awaited", "5 + ← =", "5", "5");
    row("backspace on a result, then a digit replaces", "2 + 3 = ← 4", "4", "4");
    row("AC clears everything", "5 + 3 AC", "0", "0");
    // 1e10 × 1e11 = 1e21, where exponent form begins; resultTexts_data has 1.5e20 still written
    // out in full.
    row("large numbers in exponent form", "1 0 0 0 0 0 0 0 0 0 0 × 1 0 0 0 0 0 0 0 0 0 0 0 =", "1e+21", "1e+21");
    row("small numbers too", "1 ÷ 1 0 0 0 0 0 0 0 =", "1e-7", "1e-7");
  }

  void keysGiveTheDisplay() {
    QFETCH(QStringList, keys);
    QFETCH(QString, display);
    QFETCH(QString, mainText);
    QFETCH(QString, firstOperand);
    QFETCH(QString, pendingOperator);
    CalculatorEngine calculator;
    for (const QString& key : keys) calculator.press(key);
    QCOMPARE(calculator.display(), display);
    QCOMPARE(calculator.mainText(), mainText);
    QCOMPARE(calculator.firstOperand(), firstOperand);
    QCOMPARE(calculator.pendingOperator(), pendingOperator);
  }

  void resultTexts_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("exponent with a fraction") << 1.5e-7 << "1.5e-7";
    QTest::newRow("the last plain small number") << 1e-6 << "0.000001";
    QTest::newRow("the last plain large number") << 1.5e20 << "150000000000000000000";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "Infinity";
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "-Infinity";
    // The comparison is between texts, so it does not matter that NaN is unequal to itself.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NaN";
  }
  void resultTexts() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(CalculatorEngine::resultText(value), text);
  }

  // The button stays within the window less its margins, whichever edge it is released beyond.
  void aDraggedButtonStaysInTheWindow_data() {
    QTest::addColumn<QPointF>("released");
    QTest::addColumn<QPointF>("placed");
    QTest::newRow("inside") << QPointF(100, 200) << QPointF(100, 200);
    // The test passes a window of 800 by 600, so the furthest place is 800 - 60 = 740 across and
    // 600 - 150 = 450 down.
    QTest::newRow("beyond the right and bottom") << QPointF(2000, 2000) << QPointF(740, 450);
    QTest::newRow("beyond the left and top") << QPointF(-30, -5) << QPointF(0, 0);
  }
  void aDraggedButtonStaysInTheWindow() {
    QFETCH(QPointF, released);
    QFETCH(QPointF, placed);
    QCOMPARE(CalculatorEngine::bubblePosition(released.x(), released.y(), 800, 600), placed);
  }

  // After 5 and "+" the hidden number is still the display, and that is what is copied.
  void copiesTheDisplay() {
    CalculatorEngine calculator;
    for (const char* key : {"5", "+"}) calculator.press(QString::fromUtf8(key));
    calculator.copyToClipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("5"));
  }
};

// The clipboard belongs to QGuiApplication, so this program needs QTEST_MAIN and not the guiless
// variant.
QTEST_MAIN(CalculatorEngineTest)
#include "tst_calculator_engine.moc"
