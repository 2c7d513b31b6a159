#include "services/settings/settings_service.h"

#include <QLocale>
#include <QMetaProperty>
#include <QPointer>
#include <cmath>
#include <optional>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "platform/key_value_store.h"
#include "services/auth/auth_service.h"
#include "services/remote/shared_settings_service.h"

namespace {

// How a stored text is read back.
enum class Kind {
  TrueOnly,   // a flag that only "true" sets
  FalseOnly,  // a flag that only "false" clears
  Integer,    // decimal digits, else the default
  Decimal,    // a decimal number, else the default
  Text,       // as stored, else the default
};

// Who a preference belongs to.
enum class Scope {
  Store,    // a business rule of the store (stock, printing, the point of sale): changed with the right "settings"
  Display,  // how the store's screens show things: shared, and anyone of the store changes it
  Device,   // kept on this device only: never sent to the store's shared rows, nor taken from them (a till's printer
            // and paper, and whether its screen hides amounts, belong to that till)
};

struct Definition {
  const char* key;
  Kind kind;
  QVariant initial;   // before loading
  QVariant fallback;  // after loading, when nothing (readable) is stored
  Scope scope = Scope::Store;
};

const std::array<Definition, SettingsService::PreferenceCount>& definitions() {
  static const std::array<Definition, SettingsService::PreferenceCount> table{{
      {"is24Hour", Kind::TrueOnly, true, false, Scope::Display},
      {"isPrivacyModeEnabled", Kind::TrueOnly, false, false, Scope::Device},
      {"lowStockThreshold", Kind::Integer, 10, 10},
      {"summaryPeriod", Kind::Text, QStringLiteral("today"), QStringLiteral("today"), Scope::Display},
      {"isFirstRun", Kind::FalseOnly, true, true, Scope::Display},
      {"posSortOption", Kind::Text, QStringLiteral("name_asc"), QStringLiteral("name_asc"), Scope::Display},
      {"a4FontSize", Kind::Decimal, 10.5, 10.5},
      {"allowNegativeStock", Kind::TrueOnly, false, false},
      {"pdfBoldFont", Kind::TrueOnly, false, false},
      {"showOutOfStockInPos", Kind::TrueOnly, false, false},
      {"showDeletedTransactions", Kind::TrueOnly, false, false, Scope::Display},
      {"isFloatingCalculatorEnabled", Kind::TrueOnly, false, false, Scope::Display},
      {"thermalReceiptFooter", Kind::Text, SettingsService::kDefaultReceiptFooter,
       SettingsService::kDefaultReceiptFooter},
      {"posLayoutMode", Kind::Text, QStringLiteral("grid3"), QStringLiteral("grid3"), Scope::Display},
      {"selectedThermalPrinter", Kind::Text, QString(), QString(), Scope::Device},
      {"thermalPaperSize", Kind::Integer, 80, 80, Scope::Device},
      {"showCurrentBalanceInInvoice", Kind::FalseOnly, true, true},
  }};
  return table;
}

// The keys whose value the signed-in store's backend has not taken yet, and the store they belong to.
const QString kUnsentKeys = QStringLiteral("unsent_settings");
const QString kUnsentStore = QStringLiteral("unsent_settings_store");

QString keyOf(int preference) {
  return QString::fromLatin1(definitions()[preference].key);
}

bool deviceOnly(int preference) {
  return definitions()[preference].scope == Scope::Device;
}

const QString kRefusedLocally = QStringLiteral("تعديل إعدادات المتجر يحتاج صلاحية الإعدادات");
const QString kRefusedByBackend =
    QStringLiteral("رفض الخادم تعديل إعدادات المتجر لأن الحساب لا يملك صلاحية الإعدادات، وأُعيدت قيمة المتجر");

QVariant readBack(const Definition& definition, const std::optional<QString>& stored) {
  switch (definition.kind) {
    case Kind::TrueOnly:
      return stored == QStringLiteral("true");
    case Kind::FalseOnly:
      return stored != QStringLiteral("false");
    case Kind::Integer: {
      bool ok = false;
      const int value = stored ? stored->trimmed().toInt(&ok, 10) : 0;
      return ok ? QVariant(value) : definition.fallback;
    }
    case Kind::Decimal: {
      bool ok = false;
      const double value = stored ? stored->trimmed().toDouble(&ok) : 0;
      return ok && std::isfinite(value) ? QVariant(value) : definition.fallback;
    }
    case Kind::Text:
      return stored ? QVariant(*stored) : definition.fallback;
  }
  return definition.fallback;
}

QString storedForm(const Definition& definition, const QVariant& value) {
  switch (definition.kind) {
    case Kind::TrueOnly:
    case Kind::FalseOnly:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Integer:
      return QString::number(value.toInt());
    case Kind::Decimal: {
      // At least one fractional digit: 12 is kept as "12.0".
      QString text = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
      if (!text.contains(u'.') && !text.contains(u'e') && std::isfinite(value.toDouble())) text += QStringLiteral(".0");
      return text;
    }
    case Kind::Text:
      return value.toString();
  }
  return value.toString();
}

}  // namespace

SettingsService::SettingsService(KeyValueStore& store, SharedSettingsService& shared, AuthService& auth,
                                 QObject* parent)
    : QObject(parent), m_store(store), m_shared(shared), m_auth(auth), m_signedInStore(auth.activeUserId()) {
  for (int preference = 0; preference < PreferenceCount; ++preference)
    m_values[preference] = definitions()[preference].initial;
  connect(&m_auth, &AuthService::accessChanged, this, &SettingsService::followStore);
  connect(&m_auth, &AuthService::accessChanged, this, &SettingsService::mayChangeStoreSettingsChanged);
}

bool SettingsService::isStoreSetting(Preference preference) {
  return definitions()[preference].scope == Scope::Store;
}

bool SettingsService::mayChangeStoreSettings() const {
  // Without a signed-in store a preference stays on this device, as everything else it holds; the rights are a
  // staff member's to be refused (an account whose profile is not known yet is judged by the backend).
  return m_signedInStore.isEmpty() || !m_auth.isEmployee() || m_auth.hasPermission(QStringLiteral("settings"));
}

QCoro::Task<void> SettingsService::init() {
  if (m_signedInStore.isEmpty())
    co_await load();
  else
    co_await storeBecameKnown();
}

void SettingsService::setThermalReceiptFooter(const QString& value) {
  const QString footer = value.trimmed();
  change(ThermalReceiptFooter, footer.isEmpty() ? kDefaultReceiptFooter : footer);
}

DocumentSettings SettingsService::documentSettings() const {
  return DocumentSettings{
      .a4FontSize = a4FontSize(),
      .pdfBoldFont = pdfBoldFont(),
      .thermalPaperSize = thermalPaperSize(),
      .thermalReceiptFooter = thermalReceiptFooter(),
      .selectedThermalPrinter = selectedThermalPrinter(),
  };
}

QString SettingsService::formatDateTime(const DateTime& dateTime) const {
  return SmartFormatter::screenDateTime(dateTime, is24Hour());
}

QString SettingsService::formatTime(const DateTime& dateTime) const {
  return SmartFormatter::formatTimeOnly(dateTime, is24Hour());
}

QString SettingsService::formatDateOnly(const DateTime& dateTime) const {
  return SmartFormatter::screenDate(dateTime);
}

void SettingsService::change(Preference preference, const QVariant& value) {
  if (isStoreSetting(preference) && !mayChangeStoreSettings()) {
    qCInfo(lcSettings).noquote() << "[SettingsService]"
                                 << "Refused a change of the store's" << keyOf(preference)
                                 << "without the right \"settings\"";
    emit changeRefused(kRefusedLocally);
    return;
  }
  ++m_changes[preference];
  show(preference, value);
  detach(save(preference, storedForm(definitions()[preference], value)), lcSettings(),
         QStringLiteral("Saving a preference"));
}

void SettingsService::show(Preference preference, const QVariant& value) {
  if (m_values[preference] == value) return;
  m_values[preference] = value;
  const QMetaObject* meta = metaObject();
  meta->property(meta->indexOfProperty(definitions()[preference].key)).notifySignal().invoke(this);
}

QCoro::Task<void> SettingsService::save(Preference preference, QString text) {
  m_store.setValue(keyOf(preference), text);
  // Without a signed-in store the value stays on this device.
  if (m_signedInStore.isEmpty() || deviceOnly(preference)) co_return;
  setUnsent(preference, true);
  co_await send(preference);
}

QCoro::Task<void> SettingsService::send(Preference preference) {
  // One send per key at a time, always of the latest local value, so the backend ends with the value set last.
  if (m_sending[preference]) {
    m_sendAgain[preference] = true;
    co_return;
  }
  m_sending[preference] = true;
  QPointer<SettingsService> self(this);
  const QString key = keyOf(preference);
  auto saved = SharedSettingsService::Saved::NotSent;
  do {
    m_sendAgain[preference] = false;
    saved = co_await m_shared.saveSetting(key, m_store.value(key).toString());
    if (!self) co_return;
  } while (saved == SharedSettingsService::Saved::Yes && m_sendAgain[preference]);
  m_sending[preference] = false;
  if (saved == SharedSettingsService::Saved::NotSent) co_return;
  setUnsent(preference, false);
  if (saved == SharedSettingsService::Saved::Refused) co_await takeStoreValue(preference);
}

QCoro::Task<void> SettingsService::takeStoreValue(Preference preference) {
  // The backend keeps the store's value; sending this one again would be refused at every cycle while this device
  // worked by a rule the store does not have.
  QPointer<SettingsService> self(this);
  const QString key = keyOf(preference);
  const int changes = m_changes[preference];
  const std::optional<QString> stored = co_await m_shared.getSetting(key);
  if (!self) co_return;
  qCWarning(lcSettings).noquote() << "[SettingsService]"
                                  << "The backend refused" << key << "; the store's value is taken back";
  if (m_changes[preference] == changes) {
    if (stored)
      m_store.setValue(key, *stored);
    else
      m_store.remove(key);
    show(preference, readBack(definitions()[preference], stored));
  }
  emit changeRefused(kRefusedByBackend);
}

QCoro::Task<void> SettingsService::exchangeWithStore() {
  if (m_signedInStore.isEmpty()) co_return;
  QPointer<SettingsService> self(this);
  co_await sendUnsent();
  if (self) co_await load();
}

QCoro::Task<void> SettingsService::sendUnsent() {
  if (m_signedInStore.isEmpty() || m_store.value(kUnsentStore).toString() != m_signedInStore) co_return;
  QPointer<SettingsService> self(this);
  const QStringList keys = unsentKeys();
  for (int preference = 0; preference < PreferenceCount; ++preference) {
    if (!keys.contains(keyOf(preference))) continue;
    co_await send(Preference(preference));
    if (!self) co_return;
  }
}

QCoro::Task<void> SettingsService::load() {
  QPointer<SettingsService> self(this);
  const std::array<int, PreferenceCount> changes = m_changes;
  const std::optional<QHash<QString, QString>> remote = co_await m_shared.getSettings();
  if (!self) co_return;
  for (int index = 0; index < PreferenceCount; ++index) {
    const auto preference = Preference(index);
    const QString key = keyOf(preference);
    if (m_changes[preference] != changes[preference]) continue;  // changed meanwhile: the change stands
    const QVariant local = m_store.value(key);
    std::optional<QString> stored = local.isValid() ? std::optional(local.toString()) : std::nullopt;
    // A value the backend has not taken yet is newer than the backend's.
    if (remote && remote->contains(key) && !deviceOnly(preference) && !unsentKeys().contains(key)) {
      const QString value = remote->value(key);
      if (value != stored) m_store.setValue(key, value);
      stored = value;
    }
    show(preference, readBack(definitions()[preference], stored));
  }
}

void SettingsService::followStore() {
  const QString store = m_auth.activeUserId();
  if (store == m_signedInStore) return;
  m_signedInStore = store;
  if (!store.isEmpty()) detach(storeBecameKnown(), lcSettings(), QStringLiteral("Loading the store's preferences"));
}

QCoro::Task<void> SettingsService::storeBecameKnown() {
  const QString store = m_signedInStore;
  qCInfo(lcSettings).noquote() << "[SettingsService]"
                               << "Reading the preferences of the signed-in store";
  QPointer<SettingsService> self(this);
  co_await sendUnsent();
  if (!self) co_return;
  co_await load();
  if (self) emit storeLoaded(store);
}

QStringList SettingsService::unsentKeys() const {
  if (m_store.value(kUnsentStore).toString() != m_signedInStore) return {};
  return m_store.value(kUnsentKeys).toStringList();
}

void SettingsService::setUnsent(Preference preference, bool unsent) {
  QStringList keys = unsentKeys();
  const QString key = keyOf(preference);
  if (unsent == keys.contains(key)) return;
  if (unsent)
    keys << key;
  else
    keys.removeAll(key);
  m_store.setValue(kUnsentStore, m_signedInStore);
  m_store.setValue(kUnsentKeys, keys);
}
