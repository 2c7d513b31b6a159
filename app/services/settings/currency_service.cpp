/*
 * Offers a fixed list of currencies and keeps the chosen symbol and code both in memory and in the
 * key-value store. The store is read once, in the constructor; after that the getters answer from
 * the members. updateCurrency is the one place that changes the pair, writing members and store
 * together before it signals.
 */
#include "services/settings/currency_service.h"

#include <QVariantMap>

#include "platform/key_value_store.h"

namespace {
// Saved choices are found under these two keys; renaming one would make an existing choice
// unreadable and bring back the default.
const QString kSymbolKey = QStringLiteral("currencySymbol");
const QString kCodeKey = QStringLiteral("currencyCode");
}  // namespace

const QList<CurrencyInfo>& CurrencyService::currencies() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The order here is the order of the picker.
  static const QList<CurrencyInfo> list{
      {QStringLiteral("جنيه مصري"), QStringLiteral("ج.م"), QStringLiteral("EGP")},
      {QStringLiteral("ريال سعودي"), QStringLiteral("ر.س"), QStringLiteral("SAR")},
      {QStringLiteral("درهم إماراتي"), QStringLiteral("د.إ"), QStringLiteral("AED")},
      {QStringLiteral("دينار كويتي"), QStringLiteral("د.ك"), QStringLiteral("KWD")},
      {QStringLiteral("ريال قطري"), QStringLiteral("ر.ق"), QStringLiteral("QAR")},
      {QStringLiteral("دينار بحريني"), QStringLiteral("د.ب"), QStringLiteral("BHD")},
      {QStringLiteral("ريال عماني"), QStringLiteral("ر.ع"), QStringLiteral("OMR")},
      {QStringLiteral("دينار أردني"), QStringLiteral("د.أ"), QStringLiteral("JOD")},
      {QStringLiteral("درهم مغربي"), QStringLiteral("د.م"), QStringLiteral("MAD")},
      {QStringLiteral("دينار ليبي"), QStringLiteral("د.ل"), QStringLiteral("LYD")},
      {QStringLiteral("دينار عراقي"), QStringLiteral("د.ع"), QStringLiteral("IQD")},
      {QStringLiteral("ليرة لبنانية"), QStringLiteral("ل.ل"), QStringLiteral("LBP")},
      {QStringLiteral("ليرة سورية"), QStringLiteral("ل.س"), QStringLiteral("SYP")},
      {QStringLiteral("ريال يمني"), QStringLiteral("ر.ي"), QStringLiteral("YER")},
      {QStringLiteral("دينار تونسي"), QStringLiteral("د.ت"), QStringLiteral("TND")},
      {QStringLiteral("دينار جزائري"), QStringLiteral("د.ج"), QStringLiteral("DZD")},
      {QStringLiteral("جنيه سوداني"), QStringLiteral("ج.س"), QStringLiteral("SDG")},
      {QStringLiteral("أوقية موريتانية"), QStringLiteral("أ.م"), QStringLiteral("MRU")},
      {QStringLiteral("فرنك جيبوتي"), QStringLiteral("ف.ج"), QStringLiteral("DJF")},
      {QStringLiteral("فرنك قمري"), QStringLiteral("ف.ق"), QStringLiteral("KMF")},
      {QStringLiteral("دولار أمريكي"), QStringLiteral("$"), QStringLiteral("USD")},
      {QStringLiteral("يورو"), QStringLiteral("€"), QStringLiteral("EUR")},
      {QStringLiteral("ليرة تركية"), QStringLiteral("₺"), QStringLiteral("TRY")},
  };
  return list;
}

// Symbol and code fall back separately: a store holding only the symbol "$" yields "$" together
// with the code EGP. The defaults repeat the list's first entry by hand, so changing one does not
// change the other.
CurrencyService::CurrencyService(KeyValueStore& store, QObject* parent)
    : QObject(parent),
      m_store(store),
      m_symbol(store.value(kSymbolKey, QStringLiteral("ج.م")).toString()),
      m_code(store.value(kCodeKey, QStringLiteral("EGP")).toString()) {}

QVariantList CurrencyService::currencyList() const {
  QVariantList list;
  // The picker reads these map keys by name. The list is rebuilt at each call but has the same
  // content, as the property's CONSTANT mark requires.
  for (const CurrencyInfo& currency : currencies())
    list << QVariantMap{{QStringLiteral("name"), currency.name},
                        {QStringLiteral("symbol"), currency.symbol},
                        {QStringLiteral("code"), currency.code}};
  return list;
}

// Neither value is checked, so an empty text is kept as well and, once stored, is read back
// instead of the default.
void CurrencyService::updateCurrency(const QString& symbol, const QString& code) {
  m_symbol = symbol;
  m_code = code;
  m_store.setValue(kSymbolKey, symbol);
  m_store.setValue(kCodeKey, code);
  // Emitted once, after both members and both stored values are set, so a listener never sees a
  // new symbol beside an old code. It is also emitted when the pair is the same as before.
  emit currencyChanged();
}
