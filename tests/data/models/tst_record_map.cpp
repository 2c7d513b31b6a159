/*
 * Pins the read and write rules of the RecordMap functions on maps with the single key "k", built
 * by with(). Most reads are table-driven: one row holds a value and the result expected from each
 * of several readers, so their differences stand side by side. Only the tests that involve the
 * current time fix Clock, and cleanup releases it after each row.
 */
#include <QJsonArray>
#include <QTest>

#include "core/clock.h"
#include "core/errors.h"
#include "data/models/record_map.h"

using namespace RecordMap;

// The shared read rules of the records, each against the values that a cached document or a backend row may hold.
class RecordMapTest : public QObject {
  Q_OBJECT

  static QJsonObject with(const QJsonValue& value) { return QJsonObject{{"k", value}}; }

 private slots:
  // A failed check returns from the test at once, so a reset at the end of the test itself would
  // be skipped and the fixed time would leak into the next one.
  void cleanup() { Clock::reset(); }

  // The reader text turns the number 12 into "12", where strictText throws. A fallback replaces
  // only a null or missing value: an empty text is kept, and a value of the wrong kind still
  // throws although a fallback is given.
  void texts() {
    QCOMPARE(text(with(12), "k"), u"12");
    QCOMPARE(text(with(QJsonValue()), "k"), std::nullopt);
    QCOMPARE(text(QJsonObject(), "k", "fallback"), u"fallback");
    QCOMPARE(text(with(""), "k", "fallback"), u"");
    QCOMPARE(strictText(with("a"), "k"), u"a");
    QCOMPARE(strictText(with(QJsonValue()), "k", "cash"), u"cash");
    QVERIFY_THROWS_EXCEPTION(DataFormatError, strictText(with(12), "k"));
    QVERIFY_THROWS_EXCEPTION(DataFormatError, strictText(with(true), "k", "cash"));
  }

  // One value seen by three readers: amount keeps the fraction, count cuts it off toward zero, and
  // factor does the same but replaces a result of 0 with 1.
  void numbers_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("factor");
    QTest::newRow("absent") << QJsonValue() << 0.0 << 0 << 1;
    QTest::newRow("integer") << QJsonValue(12) << 12.0 << 12 << 12;
    QTest::newRow("decimal") << QJsonValue(12.9) << 12.9 << 12 << 12;
    QTest::newRow("negative decimal truncates toward zero") << QJsonValue(-2.7) << -2.7 << -2 << -2;
    QTest::newRow("numeric text") << QJsonValue("150.5") << 150.5 << 150 << 150;
    QTest::newRow("other text") << QJsonValue("abc") << 0.0 << 0 << 1;
    QTest::newRow("zero") << QJsonValue(0) << 0.0 << 0 << 1;
    // Shows the order of the steps: 0.5 is cut to 0 first and only then replaced by 1.
    QTest::newRow("fraction below one") << QJsonValue(0.5) << 0.5 << 0 << 1;
    QTest::newRow("NaN text") << QJsonValue("NaN") << 0.0 << 0 << 1;
    // 1e12 does not fit an int, and converting such a double directly is undefined in C++, so the
    // result stops at the largest int.
    QTest::newRow("beyond int") << QJsonValue(1e12) << 1e12 << std::numeric_limits<int>::max()
                                << std::numeric_limits<int>::max();
  }

  // The fetched variables amount, count and factor hide the functions of the same names, hence the
  // RecordMap qualifier.
  void numbers() {
    QFETCH(QJsonValue, value);
    QFETCH(double, amount);
    QFETCH(int, count);
    QFETCH(int, factor);
    QCOMPARE(RecordMap::amount(with(value), "k"), amount);
    QCOMPARE(RecordMap::count(with(value), "k"), count);
    QCOMPARE(RecordMap::factor(with(value), "k"), factor);
    // Only null gives no value here; even "abc" gives one.
    QCOMPARE(optionalAmount(with(value), "k").has_value(), !value.isNull());
    QCOMPARE(optionalCount(with(value), "k").has_value(), !value.isNull());
  }

  // Three rules for one flag: true alone, true or the number 1, and strict, which throws for
  // anything other than a boolean or null. The text "true" satisfies none of them.
  void flags_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("trueOnly");
    QTest::addColumn<bool>("trueOrOne");
    QTest::addColumn<bool>("strictFails");
    QTest::newRow("absent") << QJsonValue() << false << false << false;
    QTest::newRow("true") << QJsonValue(true) << true << true << false;
    QTest::newRow("false") << QJsonValue(false) << false << false << false;
    QTest::newRow("number 1") << QJsonValue(1) << false << true << true;
    QTest::newRow("number 1.0") << QJsonValue(1.0) << false << true << true;
    QTest::newRow("number 0") << QJsonValue(0) << false << false << true;
    QTest::newRow("text true") << QJsonValue("true") << false << false << true;
  }

  void flags() {
    QFETCH(QJsonValue, value);
    QFETCH(bool, trueOnly);
    QFETCH(bool, trueOrOne);
    QFETCH(bool, strictFails);
    QCOMPARE(trueOnlyFlag(with(value), "k"), trueOnly);
    QCOMPARE(trueOrOneFlag(with(value), "k"), trueOrOne);
    if (strictFails) {
      QVERIFY_THROWS_EXCEPTION(DataFormatError, strictFlag(with(value), "k", false));
    } else {
      // The default is true so that it can be told apart: the null row must give true, while the
      // row with false must still give false.
      QCOMPARE(strictFlag(with(value), "k", true), value.isBool() ? value.toBool() : true);
    }
  }

  // How each date rule treats a value: "date" is the parsed text, "none" no date, "now" the current time and
  // "fails" a DataFormatError.
  void dates_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("dateOrNow");
    QTest::addColumn<QString>("strict");
    QTest::addColumn<QString>("lenient");
    QTest::addColumn<QString>("lenientTextForm");
    QTest::newRow("absent") << QJsonValue() << "now"
                            << "none"
                            << "none"
                            << "none";
    QTest::newRow("date text") << QJsonValue("2024-03-05T14:07:09.120456+00:00") << "date"
                               << "date"
                               << "date"
                               << "date";
    QTest::newRow("empty text") << QJsonValue("") << "fails"
                                << "fails"
                                << "none"
                                << "none";
    QTest::newRow("not a date") << QJsonValue("soon") << "fails"
                                << "fails"
                                << "none"
                                << "none";
    // This row and the next separate the two lenient readers: lenientDate forgives only unreadable
    // text and throws for other kinds, while lenientDateOfTextForm gives no date for those too.
    QTest::newRow("number") << QJsonValue(20240305) << "fails"
                            << "fails"
                            << "fails"
                            << "none";
    QTest::newRow("map") << QJsonValue(QJsonObject()) << "fails"
                         << "fails"
                         << "fails"
                         << "none";
  }

  void dates() {
    QFETCH(QJsonValue, value);
    QFETCH(QString, dateOrNow);
    QFETCH(QString, strict);
    QFETCH(QString, lenient);
    QFETCH(QString, lenientTextForm);
    Clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC));
    const QJsonObject map = with(value);
    // Reduces a reader's result or its exception to one of the table's words. It is generic
    // because dateOrNow returns a DateTime and the others an optional one.
    const auto outcome = [&](auto read) -> QString {
      try {
        const auto date = read();
        // The variable date is const, so the type compared must be const as well; otherwise the
        // branch for optionals would be compiled for a plain DateTime.
        if constexpr (std::is_same_v<decltype(date), const DateTime>) {
          // The current time is local, so a UTC value is a parsed date even if it names the same
          // instant. The clock must be fixed, or now() would have moved on since the read.
          return date == DateTime::now() && !date.isUtc() ? QStringLiteral("now") : QStringLiteral("date");
        } else {
          return date ? QStringLiteral("date") : QStringLiteral("none");
        }
      } catch (const DataFormatError&) {
        return QStringLiteral("fails");
      }
    };
    QCOMPARE(outcome([&] { return RecordMap::dateOrNow(map, "k"); }), dateOrNow);
    QCOMPARE(outcome([&] { return strictDate(map, "k"); }), strict);
    QCOMPARE(outcome([&] { return lenientDate(map, "k"); }), lenient);
    QCOMPARE(outcome([&] { return lenientDateOfTextForm(map, "k"); }), lenientTextForm);
  }

  // Writing has two ways to treat an unset value: orNull keeps the key with null, and putWhenSet
  // leaves the key out. An empty text is set, so it is put.
  void writing() {
    Clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC));
    QCOMPARE(orNull(std::optional<QString>()), QJsonValue());
    QCOMPARE(orNull(std::optional<double>(2.5)), QJsonValue(2.5));
    QCOMPARE(isoOrNow(std::nullopt), DateTime::now().toIsoString());
    QVERIFY(!isoOrNow(std::nullopt).endsWith(u'Z'));
    QJsonObject map;
    putWhenSet(map, "absent", std::optional<QString>());
    putWhenSet(map, "present", std::optional<QString>(""));
    QCOMPARE(map, (QJsonObject{{"present", ""}}));
  }
};

QTEST_GUILESS_MAIN(RecordMapTest)
#include "tst_record_map.moc"
