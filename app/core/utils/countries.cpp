/*
 * Supplies the fixed list of countries for the phone fields, computing each flag from a two-letter
 * code instead of storing the emoji. The list is built on the first call and shared by reference
 * afterwards.
 */
#include "core/utils/countries.h"

namespace {
// The flag emoji is the pair of regional-indicator symbols of the ISO 3166 code.
QString flagOf(const char (&isoCode)[3]) {
  // The parameter type admits exactly two characters and the terminator; both must be capitals A
  // to Z, since their distance from 'A' selects the symbol.
  constexpr char32_t kRegionalIndicatorA = 0x1F1E6;
  // "EG" gives 0x1F1E6 + 4 = 0x1F1EA and 0x1F1E6 + 6 = 0x1F1EC.
  const char32_t symbols[2] = {kRegionalIndicatorA + char32_t(isoCode[0] - 'A'),
                               kRegionalIndicatorA + char32_t(isoCode[1] - 'A')};
  // These code points lie beyond 16 bits, so each becomes a surrogate pair and a flag has a
  // QString length of 4.
  return QString::fromUcs4(symbols, 2);
}
}  // namespace

const QList<Country>& arabCountries() {
  // Order matters to callers, as the first entry is the default. Equality and hashing use name and
  // dial code, not the flag.
  static const QList<Country> countries = {
      {QStringLiteral("مصر"), QStringLiteral("+20"), flagOf("EG")},
      {QStringLiteral("السعودية"), QStringLiteral("+966"), flagOf("SA")},
      {QStringLiteral("الإمارات"), QStringLiteral("+971"), flagOf("AE")},
      {QStringLiteral("الكويت"), QStringLiteral("+965"), flagOf("KW")},
      {QStringLiteral("قطر"), QStringLiteral("+974"), flagOf("QA")},
      {QStringLiteral("عُمان"), QStringLiteral("+968"), flagOf("OM")},
      {QStringLiteral("البحرين"), QStringLiteral("+973"), flagOf("BH")},
      {QStringLiteral("الأردن"), QStringLiteral("+962"), flagOf("JO")},
      {QStringLiteral("العراق"), QStringLiteral("+964"), flagOf("IQ")},
      {QStringLiteral("اليمن"), QStringLiteral("+967"), flagOf("YE")},
      {QStringLiteral("فلسطين"), QStringLiteral("+970"), flagOf("PS")},
      {QStringLiteral("لبنان"), QStringLiteral("+961"), flagOf("LB")},
      {QStringLiteral("سوريا"), QStringLiteral("+963"), flagOf("SY")},
      {QStringLiteral("ليبيا"), QStringLiteral("+218"), flagOf("LY")},
      {QStringLiteral("تونس"), QStringLiteral("+216"), flagOf("TN")},
      {QStringLiteral("الجزائر"), QStringLiteral("+213"), flagOf("DZ")},
      {QStringLiteral("المغرب"), QStringLiteral("+212"), flagOf("MA")},
      {QStringLiteral("السودان"), QStringLiteral("+249"), flagOf("SD")},
      {QStringLiteral("موريتانيا"), QStringLiteral("+222"), flagOf("MR")},
      {QStringLiteral("جيبوتي"), QStringLiteral("+253"), flagOf("DJ")},
      {QStringLiteral("الصومال"), QStringLiteral("+252"), flagOf("SO")},
      {QStringLiteral("جزر القمر"), QStringLiteral("+269"), flagOf("KM")},
  };
  return countries;
}
