/*
 * Reduces a typed phone number to bare international digits, then validates, displays or links it
 * from that one form. The text passes through digit conversion, removal of all other characters
 * and a fixed series of prefix rules in normalize. The validity check, the display form and the
 * chat link each begin with normalize, so a change to a prefix rule shifts all three.
 */
#include "core/utils/phone_helper.h"

#include <QUrl>

#include "core/utils/countries.h"

namespace {
// WhatsApp's published click-to-chat address; the international digits follow it directly.
const QString kWhatsAppBaseUrl = QStringLiteral("https://wa.me/");

// International digits written with the trunk 0 of the local number after the dial code ("966 050...") lose that 0.
// The national number that follows has at least seven digits, so a short local number that merely begins like a
// dial code stays as typed.
void dropTrunkZeroAfterDialCode(QString& digits) {
  constexpr int kShortestNationalNumber = 7;
  for (const Country& country : arabCountries()) {
    // The first character of the stored code is skipped, because the digits compared with it carry
    // no sign.
    const QStringView code = QStringView(country.dialCode).mid(1);
    // The length test comes first and also keeps at() in range. With code 966 at least 11 digits
    // are needed, so 9660501234567 qualifies and becomes 966501234567.
    if (digits.size() >= code.size() + 1 + kShortestNationalNumber && digits.startsWith(code) &&
        digits.at(code.size()) == u'0') {
      digits.remove(code.size(), 1);
      return;
    }
  }
}

bool isEgyptianMobileStart(QStringView digits) {
  return digits.startsWith(u"10") || digits.startsWith(u"11") || digits.startsWith(u"12") || digits.startsWith(u"15");
}
}  // namespace

QString PhoneHelper::convertArabicToEnglishDigits(const QString& text) {
  QString result = text;
  for (QChar& c : result) {
    const char16_t code = c.unicode();
    if (code >= 0x0660 && code <= 0x0669)
      c = QChar(u'0' + (code - 0x0660));
    else if (code >= 0x06F0 && code <= 0x06F9)
      c = QChar(u'0' + (code - 0x06F0));
  }
  return result;
}

QString PhoneHelper::normalize(const QString& phone) {
  const QString converted = convertArabicToEnglishDigits(phone.trimmed());
  QString digits;
  for (QChar c : converted)
    if (c >= u'0' && c <= u'9') digits += c;
  if (digits.isEmpty()) return {};

  // The 00 exit prefix must go before the trunk zero is looked for: 009660501234567 has to begin
  // with 966 for that rule to match.
  if (digits.startsWith(u"00")) digits.remove(0, 2);
  dropTrunkZeroAfterDialCode(digits);
  // Length decides which local form this is: 01012345678 gains a 2 and 1012345678 gains 20, both
  // giving 201012345678.
  if (digits.startsWith(u"01") && digits.size() == 11)
    digits.prepend(u'2');
  else if (isEgyptianMobileStart(digits) && digits.size() == 10)
    digits.prepend(QStringLiteral("20"));
  // The leading 0 is replaced, not kept: 0501234567 becomes 966501234567.
  if (digits.startsWith(u"05") && digits.size() == 10) digits = QStringLiteral("966") + digits.mid(1);
  return digits;
}

bool PhoneHelper::isValid(const QString& phone) {
  const QString digits = normalize(phone);
  if (digits.isEmpty()) return false;
  // Numbers starting with 201 face the exact mobile rule, so 201312345678 fails here although its
  // length would pass the general range below.
  if (digits.startsWith(u"201")) {
    return digits.size() == 12 && (digits.startsWith(u"2010") || digits.startsWith(u"2011") ||
                                   digits.startsWith(u"2012") || digits.startsWith(u"2015"));
  }
  // A 0 still in front means that no rule above supplied a country code.
  return digits.size() >= 9 && digits.size() <= 15 && !digits.startsWith(u'0');
}

QString PhoneHelper::formatDisplay(const QString& phone) {
  const QString digits = normalize(phone);
  if (digits.isEmpty()) return phone.trimmed();
  // 201012345678 turns back into 01012345678 and is shown as 0101 234 5678.
  if (digits.startsWith(u"201") && digits.size() == 12) {
    const QString local = u'0' + digits.mid(2);
    return local.left(4) + u' ' + local.mid(4, 3) + u' ' + local.mid(7);
  }
  return digits;
}

QString PhoneHelper::getWhatsAppUrl(const QString& phone, const QString& message) {
  const QString digits = normalize(phone);
  if (digits.isEmpty()) return {};
  QString url = kWhatsAppBaseUrl + digits;
  // Encoding keeps characters such as & and # from ending the text parameter early; the result is
  // pure ASCII, so Latin-1 loses nothing.
  if (!message.trimmed().isEmpty())
    url += QStringLiteral("?text=") + QString::fromLatin1(QUrl::toPercentEncoding(message, "!~*'()"));
  return url;
}
