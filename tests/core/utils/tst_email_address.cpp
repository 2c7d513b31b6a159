/*
 * Runs tables of addresses through EmailAddress::isValid and EmailAddress::mask. The first judges
 * the text as it stands, without trimming it. The second shortens the part before the at sign and
 * hands back unchanged a text with no at sign or with two.
 */
#include <QtTest>

#include "core/utils/email_address.h"

// The e-mail test of the sign-in screens and the masked address shown after a reset link was sent.
class EmailAddressTest : public QObject {
  Q_OBJECT

 private slots:
  void checksTheWholeText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "ahmed@shop.example" << true;
    QTest::newRow("dotted local part and subdomain") << "ahmed.ali@mail.shop.eg" << true;
    QTest::newRow("plus and hyphen") << "a+b-c@my-shop.com" << true;
    QTest::newRow("upper case kept") << "Ahmed@Shop.COM" << true;
    // The quotes are what allow the blank; a blank in an unquoted local part is refused below.
    QTest::newRow("quoted local part with blanks") << "\"ahmed ali\"@shop.com" << true;
    QTest::newRow("address in brackets") << "owner@[192.168.1.10]" << true;
    // Letters outside ASCII pass before the at sign but not in the domain, as the Arabic domain
    // below shows.
    QTest::newRow("Arabic local part") << "أحمد@shop.com" << true;
    QTest::newRow("no at sign") << "ahmed.shop.com" << false;
    QTest::newRow("two at signs") << "ah@med@shop.com" << false;
    QTest::newRow("empty local part") << "@shop.com" << false;
    QTest::newRow("leading dot") << ".ahmed@shop.com" << false;
    QTest::newRow("two dots in a row") << "ahmed..ali@shop.com" << false;
    QTest::newRow("blank inside") << "ahmed ali@shop.com" << false;
    QTest::newRow("blank around") << " ahmed@shop.com" << false;
    QTest::newRow("no dot in the domain") << "ahmed@localhost" << false;
    // One letter is too short for a top level, while the two of .eg above pass.
    QTest::newRow("one-letter top level") << "ahmed@shop.c" << false;
    QTest::newRow("digits as top level") << "ahmed@shop.123" << false;
    QTest::newRow("Arabic domain") << "ahmed@متجر.com" << false;
    QTest::newRow("comma") << "ahmed,ali@shop.com" << false;
    // A bracketed group takes up to three digits, as in 192 or 10; 1922 has four.
    QTest::newRow("four-digit group in brackets") << "owner@[1922.168.1.10]" << false;
    QTest::newRow("phone number") << "01012345678" << false;
  }

  void checksTheWholeText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(EmailAddress::isValid(text), valid);
  }

  void masksTheLocalPart_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("masked");
    QTest::newRow("five letters") << "ahmed@shop.example"
                                  << "ah***d@shop.example";
    // The mask is the first two letters, three stars and the last letter. The stars don't count
    // what they hide: the twelve digits below also get three.
    QTest::newRow("three letters") << "ali@shop.eg"
                                   << "al***i@shop.eg";
    // With two letters or one, the last letter already stands before the stars, so nothing is
    // repeated after them.
    QTest::newRow("two letters") << "ab@shop.eg"
                                 << "ab***@shop.eg";
    QTest::newRow("one letter") << "a@shop.eg"
                                << "a***@shop.eg";
    QTest::newRow("phone account's address") << "201012345678@wa.zelmora.app"
                                             << "20***8@wa.zelmora.app";
    QTest::newRow("two at signs shown unchanged") << "ah@med@shop.eg"
                                                  << "ah@med@shop.eg";
    QTest::newRow("no at sign shown unchanged") << "ahmed"
                                                << "ahmed";
  }

  void masksTheLocalPart() {
    QFETCH(QString, address);
    QFETCH(QString, masked);
    QCOMPARE(EmailAddress::mask(address), masked);
  }
};

QTEST_GUILESS_MAIN(EmailAddressTest)
#include "tst_email_address.moc"
