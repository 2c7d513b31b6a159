/*
 * Checks how loosely typed JSON values are read as a number and as text. The number side accepts
 * JSON numbers and plain numeric text, and turns whatever else is listed into 0, so callers get a
 * finite value and no error. The text side keeps strings as they are and writes other values out.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "core/utils/type_parser.h"

class TypeParserTest : public QObject {
  Q_OBJECT

 private slots:
  void parseNum_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<double>("expected");
    // A null and a missing key are distinct QJsonValue types, so each has its own row.
    QTest::newRow("null") << QJsonValue() << 0.0;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0.0;
    QTest::newRow("integer") << QJsonValue(7) << 7.0;
    QTest::newRow("double") << QJsonValue(-2.25) << -2.25;
    QTest::newRow("decimal text") << QJsonValue("12.50") << 12.5;
    QTest::newRow("blanks around") << QJsonValue("  8 \t") << 8.0;
    QTest::newRow("signed") << QJsonValue("-15") << -15.0;
    QTest::newRow("plus sign") << QJsonValue("+3.5") << 3.5;
    // 0x1A is 1 × 16 + 10, that is 26; a sign may stand before the prefix.
    QTest::newRow("hex") << QJsonValue("0x1A") << 26.0;
    QTest::newRow("negative hex") << QJsonValue("-0x10") << -16.0;
    QTest::newRow("exponent") << QJsonValue("1e3") << 1000.0;
    QTest::newRow("leading point") << QJsonValue(".5") << 0.5;
    QTest::newRow("trailing point") << QJsonValue("5.") << 5.0;
    // The text is refused as a whole: reading only the part before the comma would turn 1,500 into
    // 1.
    QTest::newRow("thousands separator") << QJsonValue("1,500") << 0.0;
    QTest::newRow("arabic-indic digits") << QJsonValue(QStringLiteral("١٢")) << 0.0;
    QTest::newRow("currency sign") << QJsonValue("$5") << 0.0;
    QTest::newRow("trailing word") << QJsonValue("5 pcs") << 0.0;
    QTest::newRow("empty") << QJsonValue("") << 0.0;
    QTest::newRow("hex without digits") << QJsonValue("0x") << 0.0;
    QTest::newRow("boolean") << QJsonValue(true) << 0.0;
    QTest::newRow("list") << QJsonValue(QJsonArray{1}) << 0.0;
    QTest::newRow("map") << QJsonValue(QJsonObject{{"a", 1}}) << 0.0;
    // Money and stock stay finite: the words for non-finite numbers read as 0 like any other unreadable text.
    QTest::newRow("NaN") << QJsonValue("NaN") << 0.0;
    QTest::newRow("Infinity") << QJsonValue("Infinity") << 0.0;
    QTest::newRow("-Infinity") << QJsonValue("-Infinity") << 0.0;
    // 1e400 is beyond the largest double, about 1.8e308, and gives 0, not infinity.
    QTest::newRow("overflowing exponent") << QJsonValue("1e400") << 0.0;
    // The digits need more than 64 bits; the result is 0, not a wrapped or cut-off value.
    QTest::newRow("overflowing hex") << QJsonValue("0x1FFFFFFFFFFFFFFFFF") << 0.0;
  }

  void parseNum() {
    QFETCH(QJsonValue, value);
    QFETCH(double, expected);
    QCOMPARE(::parseNum(value), expected);
  }

  void textForm_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("expected");
    // Unlike number reading, the text form keeps the blanks around a string.
    QTest::newRow("text") << QJsonValue(" a ") << " a ";
    QTest::newRow("integer") << QJsonValue(12) << "12";
    QTest::newRow("decimal") << QJsonValue(12.5) << "12.5";
    // This is 2^53 + 1, which a double cannot hold; going through one would give an id ending in
    // 992.
    QTest::newRow("large integer id") << QJsonValue(qint64(9007199254740993)) << "9007199254740993";
    QTest::newRow("boolean") << QJsonValue(false) << "false";
    // Maps are written as compact JSON, without spaces or line breaks.
    QTest::newRow("map") << QJsonValue(QJsonObject{{"a", 1}}) << "{\"a\":1}";
  }

  void textForm() {
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);
    QCOMPARE(::textForm(value), expected);
  }
};

QTEST_GUILESS_MAIN(TypeParserTest)
#include "tst_type_parser.moc"
