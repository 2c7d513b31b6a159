/*
 * Checks rounding, the decimals of a currency, the written form and the reading of typed amounts,
 * mostly as tables of inputs and expected results. parse() gives back either a value or an error,
 * and its message is empty exactly when there is a value. Text and rounding have to agree: 2.675
 * becomes 2.67 in both.
 */
#include <QtTest>

#include "core/utils/money.h"

// Amounts round on the double's exact value, are written with the currency's decimals, and are read from what a
// cashier types only when the text is unambiguous.
class MoneyTest : public QObject {
  Q_OBJECT

 private slots:
  void roundsHalvesAwayFromZeroOnTheExactValue_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("rounded");
    // 0.125 is 1/8 and exact in binary, so this is a true half and goes away from zero, to 0.13.
    QTest::newRow("0.125") << 0.125 << 2 << 0.13;
    QTest::newRow("-0.125") << -0.125 << 2 << -0.13;
    // The nearest double to 2.675 is slightly smaller, about 2.67499999999999982, so it is not a
    // half and goes down. Adding a small epsilon before rounding would break this row.
    QTest::newRow("2.675 is held below the half") << 2.675 << 2 << 2.67;
    QTest::newRow("1.005 is held below the half") << 1.005 << 2 << 1.0;
    QTest::newRow("1.455 is held above the half") << 1.455 << 2 << 1.46;
    QTest::newRow("12.5 % of 100") << 87.5 << 2 << 87.5;
    QTest::newRow("a third") << 10.0 / 3 << 2 << 3.33;
    QTest::newRow("KWD keeps its thousandth") << 1.125 << 3 << 1.125;
    QTest::newRow("KWD half of a thousandth") << 0.0005 << 3 << 0.001;
    QTest::newRow("whole") << 150.0 << 2 << 150.0;
    QTest::newRow("large") << 123456789.125 << 2 << 123456789.13;
    QTest::newRow("below a cent") << 0.004 << 2 << 0.0;
    // Infinity has no rounded amount, so the result is 0 and not infinity again.
    QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << 2 << 0.0;
  }
  void roundsHalvesAwayFromZeroOnTheExactValue() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, rounded);
    QCOMPARE(Money::round(value, decimals), rounded);
  }

  void currenciesOfThousandthsKeepThreeDecimals() {
    for (const char* code : {"KWD", "BHD", "OMR", "JOD", "LYD", "TND", "IQD", "kwd"})
      QCOMPARE(Money::decimalsFor(QString::fromLatin1(code)), 3);
    // An empty code falls back to two decimals, so a currency that isn't set still gets a usable
    // format.
    for (const char* code : {"EGP", "SAR", "USD", ""}) QCOMPARE(Money::decimalsFor(QString::fromLatin1(code)), 2);
    QCOMPARE(Money::text(1.125, Money::decimalsFor(u"KWD")), QStringLiteral("1.125"));
    QCOMPARE(Money::text(1234.5), QStringLiteral("1,234.5"));
    // -0.001 rounds to zero at two decimals and must be written without a minus sign.
    QCOMPARE(Money::text(-0.001), QStringLiteral("0"));
    QCOMPARE(Money::text(2.675), QStringLiteral("2.67"));
  }

  void readsWhatACashierTypes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("allowNegative");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("error");  // -1 when read
    const int read = -1;
    QTest::newRow("plain") << " 150 " << false << 150.0 << read;
    QTest::newRow("decimal") << "12.75" << false << 12.75 << read;
    QTest::newRow("Arabic-Indic with the Arabic point") << "١٢٫٥" << false << 12.5 << read;
    QTest::newRow("Eastern Arabic-Indic") << "۳۰" << false << 30.0 << read;
    QTest::newRow("leading point") << ".5" << false << 0.5 << read;
    QTest::newRow("negative allowed") << "-20" << true << -20.0 << read;
    // Passes although negatives are refused in this row, since the value is zero; the sign must be
    // dropped as well.
    QTest::newRow("minus zero is zero") << "-0" << false << 0.0 << read;
    QTest::newRow("empty") << "   " << false << 0.0 << int(Money::ParseError::Empty);
    // 1,000 may mean a thousand or one with three decimals, so it is refused rather than guessed.
    QTest::newRow("grouped") << "1,000" << false << 0.0 << int(Money::ParseError::AmbiguousGrouping);
    QTest::newRow("Arabic grouping") << "١٬٠٠٠" << false << 0.0 << int(Money::ParseError::AmbiguousGrouping);
    QTest::newRow("letters") << "12a" << false << 0.0 << int(Money::ParseError::NotANumber);
    // Number readers in the manner of strtod accept hexadecimal, inf, nan and exponents; this row
    // and the next three keep such forms out.
    QTest::newRow("hexadecimal") << "0x10" << false << 0.0 << int(Money::ParseError::NotANumber);
    QTest::newRow("infinity") << "inf" << false << 0.0 << int(Money::ParseError::NotANumber);
    QTest::newRow("not a number") << "nan" << false << 0.0 << int(Money::ParseError::NotANumber);
    QTest::newRow("exponent") << "1e5" << false << 0.0 << int(Money::ParseError::NotANumber);
    QTest::newRow("two points") << "1.2.3" << false << 0.0 << int(Money::ParseError::NotANumber);
    QTest::newRow("a point alone") << "." << false << 0.0 << int(Money::ParseError::NotANumber);
    QTest::newRow("sign in the middle") << "5-3" << false << 0.0 << int(Money::ParseError::NotANumber);
    QTest::newRow("negative refused") << "-5" << false << 0.0 << int(Money::ParseError::Negative);
    QTest::newRow("too large") << "10000000000000" << false << 0.0 << int(Money::ParseError::TooLarge);
  }
  void readsWhatACashierTypes() {
    QFETCH(QString, typed);
    QFETCH(bool, allowNegative);
    QFETCH(double, value);
    QFETCH(int, error);
    const Money::ParseResult result = Money::parse(typed, {allowNegative});
    // Rows that expect a refusal carry the ParseError as an int, and their value column is not
    // looked at.
    if (error < 0) {
      QVERIFY2(result.ok(), qPrintable(result.message()));
      QCOMPARE(*result.value, value);
      // -0.0 equals 0.0 for doubles, so the comparison above can't see a stray minus; signbit can,
      // and only a value below zero may have it set.
      QVERIFY(!std::signbit(*result.value) || value < 0);
      QVERIFY(result.message().isEmpty());
    } else {
      QVERIFY(!result.ok());
      QCOMPARE(int(*result.error), error);
      QVERIFY(!result.message().isEmpty());
    }
  }
};

QTEST_GUILESS_MAIN(MoneyTest)
#include "tst_money.moc"
