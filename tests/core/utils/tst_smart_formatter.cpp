#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "core/utils/formatters.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_model.h"
#include "platform/key_value_store.h"
#include "services/remote/shared_settings_service.h"
#include "services/rules/supplier_statement.h"
#include "services/settings/settings_service.h"
#include "test_account.h"

class SmartFormatterTest : public QObject {
  Q_OBJECT

 private slots:
  void format_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("expected");
    // A default QJsonValue is JSON null, which shows as 0 and not as empty text.
    QTest::newRow("absent") << QJsonValue() << "0";
    QTest::newRow("zero") << QJsonValue(0) << "0";
    QTest::newRow("grouped integer") << QJsonValue(1234567) << "1,234,567";
    QTest::newRow("whole double") << QJsonValue(5.0) << "5";
    QTest::newRow("one decimal") << QJsonValue(1234.5) << "1,234.5";
    QTest::newRow("rounded to two") << QJsonValue(1234.567) << "1,234.57";
    // Trailing zeros go after rounding: 2.999 becomes 3.00 and then 3.
    QTest::newRow("rounds up to whole") << QJsonValue(2.999) << "3";
    QTest::newRow("tiny") << QJsonValue(0.004) << "0";
    // Rounding leaves a zero that may still carry its sign, so the minus must go as well, or the
    // text would be "-0".
    QTest::newRow("tiny negative") << QJsonValue(-0.004) << "0";
    QTest::newRow("half") << QJsonValue(0.5) << "0.5";
    // 0.125 is exact in binary, so this is a true tie: it gives 0.13, where rounding half to even
    // would give 0.12.
    QTest::newRow("half away from zero") << QJsonValue(0.125) << "0.13";
    QTest::newRow("negative") << QJsonValue(-2.5) << "-2.5";
    QTest::newRow("negative grouped") << QJsonValue(-1234567.891) << "-1,234,567.89";
    // Text that reads as a number is formatted like one, with blanks around it ignored, as the
    // next row shows.
    QTest::newRow("numeric text") << QJsonValue("1500") << "1,500";
    QTest::newRow("decimal text") << QJsonValue(" 12.345 ") << "12.35";
    QTest::newRow("other text") << QJsonValue("abc") << "abc";
    // A comma keeps the text from being read as a number, so it passes through as it is and is not
    // grouped again.
    QTest::newRow("grouped text stays") << QJsonValue("1,500") << "1,500";
    // Number parsers commonly accept this word, so it has to be kept as text on purpose.
    QTest::newRow("NaN text stays") << QJsonValue("NaN") << "NaN";
    QTest::newRow("boolean") << QJsonValue(true) << "true";
  }

  void format() {
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);
    QCOMPARE(SmartFormatter::format(value), expected);
  }

  // The form for an edit field has no thousands separators, up to six decimals and no trailing
  // zeros. NaN gives 0, so the field holds a number in any case.
  void formatEdit_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 12.0 << "12";
    QTest::newRow("not grouped") << 1500.0 << "1500";
    // The seventh decimal rounds the sixth up: 0.1234567 gives 0.123457.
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

  // Quantities: whole ones without decimals, fractions to the thousandth they are kept to, a negative one isolated
  // left to right (U+2066 .. U+2069) so that an Arabic line keeps the minus before the digits.
  void formatQuantity_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("signedChange");
    // Wraps a text in U+202A and U+202C, the invisible marks expected around a quantity that
    // carries a sign. They are part of the string compared, so a failure may show two texts that
    // look the same.
    const auto isolated = [](const char* text) { return QChar(0x202A) + QString::fromUtf8(text) + QChar(0x202C); };
    QTest::newRow("whole") << 24.0 << "24" << isolated("+24");
    QTest::newRow("one") << 1.0 << "1" << isolated("+1");
    // Zero has no sign even in the signed form, so it has no direction marks either.
    QTest::newRow("zero") << 0.0 << "0"
                          << "0";
    QTest::newRow("half") << 2.5 << "2.5" << isolated("+2.5");
    QTest::newRow("thousandth") << 0.125 << "0.125" << isolated("+0.125");
    // The sum is 0.30000000000000004 as a double; rounding to the thousandth hides the drift.
    QTest::newRow("drift of a double") << 0.1 + 0.2 << "0.3" << isolated("+0.3");
    // The value must be rounded, not cut off, or fifteen pieces would show as 14.999.
    QTest::newRow("pieces off a carton") << 14.999999999999998 << "15" << isolated("+15");
    QTest::newRow("grouped") << 1200.0 << "1,200" << isolated("+1,200");
    QTest::newRow("negative") << -5.0 << isolated("-5") << isolated("-5");
    QTest::newRow("negative fraction") << -2.75 << isolated("-2.75") << isolated("-2.75");
    // -0.0004 rounds to 0 at the thousandth, so the sign must be judged after rounding. Judged
    // before, it would leave a minus or the marks around a zero.
    QTest::newRow("below the thousandth") << -0.0004 << "0"
                                          << "0";
    QTest::newRow("not a number") << qQNaN() << "0"
                                  << "0";
  }

  void formatQuantity() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QFETCH(QString, signedChange);
    // The plain form marks only negative quantities, the signed one positive ones too; for a
    // negative value both give the same text.
    QCOMPARE(SmartFormatter::formatQuantity(value), expected);
    QCOMPARE(SmartFormatter::formatSignedQuantity(value), signedChange);
  }

  // Amounts keep their two decimals at most; a negative one, as a screen shows a balance, keeps its sign before it.
  void signedAmounts_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("positive") << 1250.5 << "1,250.5 ج.م";
    // The marks enclose the currency along with the number, so the whole amount is laid out as one
    // left-to-right run.
    QTest::newRow("negative") << -500.0 << QChar(0x202A) + QStringLiteral("-500 ج.م") + QChar(0x202C);
    QTest::newRow("zero") << 0.0 << "0 ج.م";
  }

  void signedAmounts() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    // The sign step works on text already formatted, and leaves positive and zero amounts
    // unchanged.
    QCOMPARE(SmartFormatter::keepSignBefore(SmartFormatter::formatAmount(value, QStringLiteral("ج.م"))), expected);
  }

  // Here the number of decimals is fixed: zeros are filled in, so 30 with one decimal is "30.0",
  // and thousands are not grouped.
  void formatFixed_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one decimal") << 30.0 << 1 << "30.0";
    // 2.25 is exact in binary, so it is a true tie and goes to 2.3, not to the even 2.2.
    QTest::newRow("halves away from zero") << 2.25 << 1 << "2.3";
    QTest::newRow("two decimals") << 2.5 << 2 << "2.50";
    // -0.01 rounds to zero at one decimal and must lose its minus, or "-0.0" would show.
    QTest::newRow("no negative zero") << -0.01 << 1 << "0.0";
    QTest::newRow("not grouped") << 12345.678 << 2 << "12345.68";
  }

  void formatFixed() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(SmartFormatter::formatFixed(value, decimals), expected);
  }

  // Documents write a day "yyyy-MM-dd", screens "yyyy/MM/dd"; a 12-hour time ends with "ص" before noon and "م"
  // from noon on; without a preference, times show 24 hours.
  void datesAndTimes_data() {
    QTest::addColumn<QString>("held");
    QTest::addColumn<QVariant>("is24Hour");  // none: no preference
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("time");
    QTest::newRow("afternoon, 12 hours") << "2024-03-09T14:05:00" << QVariant(false) << "2024-03-09 02:05 م"
                                         << "2024/03/09 02:05 م"
                                         << "02:05 م";
    // Hour 0 is written as 12 in the 12-hour form, so 00:05 becomes 12:05 with the mark for before
    // noon.
    QTest::newRow("after midnight, 12 hours") << "2024-03-09T00:05:00" << QVariant(false) << "2024-03-09 12:05 ص"
                                              << "2024/03/09 12:05 ص"
                                              << "12:05 ص";
    // Noon is the first minute with the afternoon mark; the row below, a minute earlier, still has
    // the other one.
    QTest::newRow("noon, 12 hours") << "2024-12-16T12:00:00" << QVariant(false) << "2024-12-16 12:00 م"
                                    << "2024/12/16 12:00 م"
                                    << "12:00 م";
    QTest::newRow("before noon, 12 hours") << "2024-12-16T11:59:00" << QVariant(false) << "2024-12-16 11:59 ص"
                                           << "2024/12/16 11:59 ص"
                                           << "11:59 ص";
    QTest::newRow("afternoon, 24 hours") << "2024-03-09T14:05:00" << QVariant(true) << "2024-03-09 14:05"
                                         << "2024/03/09 14:05"
                                         << "14:05";
    QTest::newRow("no preference") << "2024-03-09T14:05:00" << QVariant() << "2024-03-09 14:05"
                                   << "2024/03/09 14:05"
                                   << "14:05";
  }

  void datesAndTimes() {
    QFETCH(QString, held);
    QFETCH(QVariant, is24Hour);
    QFETCH(QString, document);
    QFETCH(QString, screen);
    QFETCH(QString, time);
    // The parse result is dereferenced unchecked, so the text in each row must be a valid date and
    // time.
    const DateTime moment = *DateTime::parse(held);
    // An invalid QVariant has to be told apart first: its toBool() gives false, which would turn
    // "no preference" into a choice of 12 hours.
    const std::optional<bool> preference = is24Hour.isValid() ? std::optional(is24Hour.toBool()) : std::nullopt;
    QCOMPARE(SmartFormatter::formatDateTime(moment, preference), document);
    QCOMPARE(SmartFormatter::screenDateTime(moment, preference), screen);
    QCOMPARE(SmartFormatter::formatTimeOnly(moment, preference), time);
    // Both date forms are ten characters long, so the expected day is the start of the full text,
    // "2024-03-09" for a document.
    QCOMPARE(SmartFormatter::formatDate(moment), document.left(10));
    QCOMPARE(SmartFormatter::screenDate(moment), screen.left(10));
    // The overload taking a plain QDate must give the same day as the one taking the moment.
    QCOMPARE(SmartFormatter::screenDate(moment.toQDateTime().date()), screen.left(10));
  }

  // The screens' forms follow the user's preference through the settings service, read at every call.
  void datesFollowThe24HourPreference() {
    // A fresh folder means no preference is stored yet, which the first check below relies on. It
    // is declared before the store so that it is removed after the store is gone.
    QTemporaryDir folder;
    KeyValueStore preferences(folder.filePath(QStringLiteral("preferences.ini")));
    TestAccount account;
    SharedSettingsService shared(nullptr, [] { return QString(); });
    SettingsService settings(preferences, shared, account.auth);
    // Blocks until loading has finished, so the checks below see the settings as loaded.
    awaitTask(settings.init());
    QVERIFY(!settings.is24Hour());  // nothing stored: 12-hour
    const DateTime afternoon = *DateTime::parse(u"2024-03-09T14:05:00");
    QCOMPARE(settings.formatDateTime(afternoon), u"2024/03/09 02:05 م");
    QCOMPARE(settings.formatTime(afternoon), u"02:05 م");
    QCOMPARE(settings.formatDateOnly(afternoon), u"2024/03/09");
    // Nothing is awaited after this call, so the new preference must hold as soon as it returns;
    // the same moment then goes from 02:05 to 14:05.
    settings.toggleTimeFormat(true);
    QCOMPARE(settings.formatDateTime(afternoon), u"2024/03/09 14:05");
    QCOMPARE(settings.formatTime(afternoon), u"14:05");
  }

  // An invoice is always shown under its display number: a sale's prefix, "-" and serial, a purchase's reference or,
  // without one, the first 8 characters of its id.
  void invoiceNumbers_data() {
    QTest::addColumn<QJsonObject>("sale");
    QTest::addColumn<QString>("saleNumber");
    QTest::addColumn<QJsonObject>("purchase");
    QTest::addColumn<QString>("purchaseNumber");
    QTest::newRow("prefix and reference")
        << QJsonObject{{"id", "3f2a9c10-aaaa"}, {"serial_number", 17}, {"device_prefix", "AB"}} << "AB-17"
        << QJsonObject{{"id", "043d4024-bbbb"}, {"reference_number", "INV-88"}} << "INV-88";
    // Without a prefix the "-" goes too, leaving the bare serial; the purchase shows 043d4024, the
    // first eight characters of its id.
    QTest::newRow("no prefix, no reference") << QJsonObject{{"id", "3f2a9c10-aaaa"}, {"serial_number", 1}} << "1"
                                             << QJsonObject{{"id", "043d4024-bbbb"}} << "043d4024";
    // An empty prefix or reference counts as absent, and an id shorter than eight characters is
    // shown whole.
    QTest::newRow("blank prefix, short id")
        << QJsonObject{{"id", "3f2a9c10-aaaa"}, {"serial_number", 9}, {"device_prefix", ""}} << "9"
        << QJsonObject{{"id", "abc"}, {"reference_number", ""}} << "abc";
  }

  void invoiceNumbers() {
    QFETCH(QJsonObject, sale);
    QFETCH(QString, saleNumber);
    QFETCH(QJsonObject, purchase);
    QFETCH(QString, purchaseNumber);
    QCOMPARE(SaleModel::fromMap(sale).displayInvoiceNumber(), saleNumber);
    const PurchaseModel bought = PurchaseModel::fromMap(purchase);
    QCOMPARE(bought.displayInvoiceNumber(), purchaseNumber);
    // The supplier statement must name a purchase exactly as the purchase names itself, so a
    // change to one rule has to be made in both.
    QCOMPARE(SupplierStatement::shortNumber(bought), purchaseNumber);
  }

  // A UTC time is shown with its UTC wall clock, a local one with the local wall clock.
  void datesAreShownAsHeld() {
    // Half past eleven at night is chosen because a conversion to local time, in a zone an hour
    // ahead of UTC, would show 2024-03-10.
    const DateTime utc = *DateTime::parse(u"2024-03-09T23:30:00Z");
    QCOMPARE(SmartFormatter::formatDate(utc), u"2024-03-09");
    QCOMPARE(SmartFormatter::formatDate(*DateTime::parse(u"2024-03-09T23:30:00")), u"2024-03-09");
  }
};

QTEST_GUILESS_MAIN(SmartFormatterTest)
#include "tst_smart_formatter.moc"
