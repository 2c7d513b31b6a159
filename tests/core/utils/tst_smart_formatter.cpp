#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "core/utils/formatters.h"
#include "platform/key_value_store.h"
#include "services/remote/shared_settings_service.h"
#include "services/settings/settings_service.h"
#include "test_account.h"

class SmartFormatterTest : public QObject {
  Q_OBJECT

 private slots:
  void format_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absent") << QJsonValue() << "0";
    QTest::newRow("zero") << QJsonValue(0) << "0";
    QTest::newRow("grouped integer") << QJsonValue(1234567) << "1,234,567";
    QTest::newRow("whole double") << QJsonValue(5.0) << "5";
    QTest::newRow("one decimal") << QJsonValue(1234.5) << "1,234.5";
    QTest::newRow("rounded to two") << QJsonValue(1234.567) << "1,234.57";
    QTest::newRow("rounds up to whole") << QJsonValue(2.999) << "3";
    QTest::newRow("tiny") << QJsonValue(0.004) << "0";
    QTest::newRow("tiny negative") << QJsonValue(-0.004) << "0";
    QTest::newRow("half") << QJsonValue(0.5) << "0.5";
    QTest::newRow("half away from zero") << QJsonValue(0.125) << "0.13";
    QTest::newRow("negative") << QJsonValue(-2.5) << "-2.5";
    QTest::newRow("negative grouped") << QJsonValue(-1234567.891) << "-1,234,567.89";
    QTest::newRow("numeric text") << QJsonValue("1500") << "1,500";
    QTest::newRow("decimal text") << QJsonValue(" 12.345 ") << "12.35";
    QTest::newRow("other text") << QJsonValue("abc") << "abc";
    QTest::newRow("grouped text stays") << QJsonValue("1,500") << "1,500";
    QTest::newRow("NaN text stays") << QJsonValue("NaN") << "NaN";
    QTest::newRow("boolean") << QJsonValue(true) << "true";
  }

  void format() {
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);
    QCOMPARE(SmartFormatter::format(value), expected);
  }

  void formatEdit_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 12.0 << "12";
    QTest::newRow("not grouped") << 1500.0 << "1500";
    QTest::newRow("six decimals") << 0.1234567 << "0.123457";
    QTest::newRow("short fraction") << 0.125 << "0.125";
    QTest::newRow("negative") << -3.5 << "-3.5";
    QTest::newRow("tiny") << 0.0000001 << "0";
    QTest::newRow("not a number") << qQNaN() << "0";
  }

  void formatEdit() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(SmartFormatter::formatEdit(value), expected);
  }

  void formatDecimal_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole keeps one decimal") << 12.0 << "12.0";
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("half") << 7.5 << "7.5";
    QTest::newRow("shortest") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("not grouped") << 1500.25 << "1500.25";
    QTest::newRow("no exponent") << 0.0000001 << "0.0000001";
    QTest::newRow("negative") << -2.0 << "-2.0";
  }

  void formatDecimal() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(SmartFormatter::formatDecimal(value), expected);
  }

  void formatFixed_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one decimal") << 30.0 << 1 << "30.0";
    QTest::newRow("halves away from zero") << 2.25 << 1 << "2.3";
    QTest::newRow("two decimals") << 2.5 << 2 << "2.50";
    QTest::newRow("no negative zero") << -0.01 << 1 << "0.0";
    QTest::newRow("not grouped") << 12345.678 << 2 << "12345.68";
  }

  void formatFixed() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(SmartFormatter::formatFixed(value, decimals), expected);
  }

  // Without a preference the fixed patterns apply.
  void datesWithoutSettingsService() {
    const DateTime afternoon = *DateTime::parse(u"2024-03-09T14:05:00");
    QCOMPARE(SmartFormatter::formatDate(afternoon), u"2024-03-09");
    QCOMPARE(SmartFormatter::formatDateTime(afternoon), u"2024-03-09 14:05");
    QCOMPARE(SmartFormatter::formatTimeOnly(afternoon), u"14:05 PM");
  }

  void datesFollowThe24HourPreference() {
    QTemporaryDir folder;
    KeyValueStore preferences(folder.filePath(QStringLiteral("preferences.ini")));
    TestAccount account;
    SharedSettingsService shared(nullptr, [] { return QString(); });
    SettingsService settings(preferences, shared, account.auth);
    awaitTask(settings.init());
    QVERIFY(!settings.is24Hour());  // nothing stored: 12-hour
    const DateTime afternoon = *DateTime::parse(u"2024-03-09T14:05:00");
    const DateTime morning = *DateTime::parse(u"2024-03-09T00:05:00");
    QCOMPARE(SmartFormatter::formatDateTime(afternoon, settings.is24Hour()), u"2024-03-09 02:05 PM");
    QCOMPARE(SmartFormatter::formatTimeOnly(morning, settings.is24Hour()), u"12:05 AM");
    settings.toggleTimeFormat(true);
    QCOMPARE(SmartFormatter::formatDateTime(afternoon, settings.is24Hour()), u"2024-03-09 14:05");
    QCOMPARE(SmartFormatter::formatTimeOnly(morning, settings.is24Hour()), u"00:05");
  }

  // A UTC time is shown with its UTC wall clock, a local one with the local wall clock.
  void datesAreShownAsHeld() {
    const DateTime utc = *DateTime::parse(u"2024-03-09T23:30:00Z");
    QCOMPARE(SmartFormatter::formatDate(utc), u"2024-03-09");
    QCOMPARE(SmartFormatter::formatDate(*DateTime::parse(u"2024-03-09T23:30:00")), u"2024-03-09");
  }
};

QTEST_GUILESS_MAIN(SmartFormatterTest)
#include "tst_smart_formatter.moc"
