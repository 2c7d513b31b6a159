/*
 * Checks how phone numbers typed in many forms become one digit string that starts with the dial
 * code, and what is built on it: validity, the text shown and the WhatsApp link. Qt Test runs each
 * slot ending in _data first, then its namesake once per row, so a new case is usually just a new
 * row. A last test checks the list of Arab countries, its order and the equality of its entries.
 */
#include <QSet>
#include <QTest>

#include "core/utils/countries.h"
#include "core/utils/phone_helper.h"

class PhoneHelperTest : public QObject {
  Q_OBJECT

 private slots:
  void normalize_data() {
    // The digits are 2001012345678; the 0 after 20 goes, which leaves 201012345678.
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("expected");
    QTest::newRow("international egyptian with trunk 0") << "+20 010 123 456 78"
                                                         << "201012345678";
    QTest::newRow("egyptian local") << "010 123 456 78"
                                    << "201012345678";
    // Ten digits starting with 1 are taken as Egyptian, so 1012345678 gets 20 in front.
    QTest::newRow("egyptian without trunk 0") << "101 234 567 8"
                                              << "201012345678";
    QTest::newRow("arabic-indic digits") << QStringLiteral("٠١٠ ١٢٣ ٤٥٦ ٧٨") << "201012345678";
    QTest::newRow("extended arabic-indic digits") << QStringLiteral("۰۱۰۱۲۳۴۵۶۷۸") << "201012345678";
    // A local number starting with 05 is read as Saudi: the 0 of 0512345678 is replaced by 966.
    QTest::newRow("saudi local") << "051 234 567 8"
                                 << "966512345678";
    QTest::newRow("00 prefix") << "009 655 000 123 4"
                               << "96550001234";
    QTest::newRow("punctuation dropped") << "(+966) 50-000-1234"
                                         << "966500001234";
    QTest::newRow("saudi trunk 0 after the dial code") << "+966 050 123 4567"
                                                       << "966501234567";
    QTest::newRow("emirati trunk 0 after 00 and the dial code") << "00971 050 123 4567"
                                                                << "971501234567";
    QTest::newRow("moroccan trunk 0 after the dial code") << "+212 0612 345 678"
                                                          << "212612345678";
    QTest::newRow("egyptian landline trunk 0 after the dial code") << "+20 02 2345 6789"
                                                                   << "20223456789";
    // After 966 come two zeros and only the first is dropped, so the result still has a 0 after
    // the dial code.
    QTest::newRow("one trunk 0 dropped, not two") << "+966 00 5123 4567"
                                                  << "966051234567";
    QTest::newRow("saudi without trunk 0 kept") << "+966 50 123 4567"
                                                << "966501234567";
    // The digits 22201234 look like dial code 222 followed by a trunk 0. At eight digits the
    // number is too short for that reading, so its 0 must stay.
    QTest::newRow("short local number that begins like a dial code") << "2220 1234"
                                                                     << "22201234";
    // Seven digits match no known local form, so even the leading 0 is kept.
    QTest::newRow("other length kept") << "0101234"
                                       << "0101234";
    QTest::newRow("no digits") << "abc"
                               << "";
    QTest::newRow("blank") << "   "
                           << "";
  }

  void normalize() {
    QFETCH(QString, phone);
    QFETCH(QString, expected);
    QCOMPARE(PhoneHelper::normalize(phone), expected);
  }

  void isValid_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("valid");
    QTest::newRow("egyptian mobile") << "01012345678" << true;
    QTest::newRow("egyptian 015") << "01512345678" << true;
    // It has the length of a mobile number, so only the digits after the leading 0, here 13, can
    // rule it out.
    QTest::newRow("egyptian 013 not a mobile range") << "01312345678" << false;
    QTest::newRow("egyptian too long") << "2010123456789" << false;
    QTest::newRow("kuwaiti") << "96550001234" << true;
    // Validity is judged on the normalized digits, 966501234567, not on the text as typed.
    QTest::newRow("saudi with trunk 0 after the dial code") << "+966 050 123 4567" << true;
    QTest::newRow("eight digits") << "12345678" << false;
    QTest::newRow("sixteen digits") << "1234567890123456" << false;
    // Ten digits starting with 01 fit no local form, so no dial code replaces the 0 and the number
    // is refused.
    QTest::newRow("leading zero") << "0123456789" << false;
    QTest::newRow("empty") << "" << false;
  }

  void isValid() {
    QFETCH(QString, phone);
    QFETCH(bool, valid);
    QCOMPARE(PhoneHelper::isValid(phone), valid);
  }

  void formatDisplay_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("expected");
    // For an Egyptian mobile the 20 turns back into a 0 and the eleven digits are grouped 4-3-4;
    // the row below shows another country's digits ungrouped.
    QTest::newRow("egyptian local form") << "+201012345678"
                                         << "0101 234 5678";
    QTest::newRow("other country") << "00966512345678"
                                   << "966512345678";
    // Without a digit to show, the text itself comes back, trimmed.
    QTest::newRow("no digits") << "  n/a  "
                               << "n/a";
  }

  void formatDisplay() {
    QFETCH(QString, phone);
    QFETCH(QString, expected);
    QCOMPARE(PhoneHelper::formatDisplay(phone), expected);
  }

  void whatsAppUrl_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no message") << "01012345678"
                                << ""
                                << "https://wa.me/201012345678";
    // Blanks alone count as no message, so the link has no text parameter.
    QTest::newRow("blank message") << "01012345678"
                                   << "  "
                                   << "https://wa.me/201012345678";
    // The leading space survives as %20, since trimming only decides whether there is a message.
    // The # must become %23, or it would start the URL's fragment and cut the message off.
    QTest::newRow("encoded untrimmed message")
        << "01012345678" << QStringLiteral(" فاتورة #5 (ok)!")
        << "https://wa.me/201012345678?text=%20%D9%81%D8%A7%D8%AA%D9%88%D8%B1%D8%A9%20%235%20(ok)!";
    QTest::newRow("trunk 0 after the dial code")
        << "+966 050 123 4567" << QStringLiteral("شكرا") << "https://wa.me/966501234567?text=%D8%B4%D9%83%D8%B1%D8%A7";
    // Without digits there is no link at all, even when a message is given.
    QTest::newRow("no digits") << "abc"
                               << "hi"
                               << "";
  }

  void whatsAppUrl() {
    QFETCH(QString, phone);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(PhoneHelper::getWhatsAppUrl(phone, message), expected);
  }

  void arabCountries() {
    // The leading :: is needed because this slot has the same name as the function and would
    // otherwise hide it.
    const QList<Country>& countries = ::arabCountries();
    QCOMPARE(countries.size(), 22);
    QCOMPARE(countries.first().name, QStringLiteral("مصر"));
    QCOMPARE(countries.first().dialCode, u"+20");
    QCOMPARE(countries.first().flag, QStringLiteral("🇪🇬"));
    QCOMPARE(countries.last().dialCode, u"+269");
    QCOMPARE(countries.last().flag, QStringLiteral("🇰🇲"));
    // A set drops equal entries, so a size of 22 shows that no two countries are equal.
    QCOMPARE(QSet<Country>(countries.begin(), countries.end()).size(), 22);
    // The third field is left empty here, yet the country equals the listed one, so equality must
    // not depend on it. The extra parentheses keep the macro from splitting its arguments at the
    // commas within the braces.
    QCOMPARE((Country{QStringLiteral("مصر"), QStringLiteral("+20"), {}}), countries.first());
  }
};

QTEST_GUILESS_MAIN(PhoneHelperTest)
#include "tst_phone_helper.moc"
