#include "services/settings/settings_service.h"

#include <QLocale>
#include <QMetaProperty>
#include <QPointer>
#include <cmath>
#include <optional>

#include "core/detach.h"
#include "core/logging.h"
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

struct Definition {
  const char* key;
  Kind kind;
  QVariant initial;   // before loading
  QVariant fallback;  // after loading, when nothing (readable) is stored
  // Kept on this device only: never sent to the store's shared rows, nor taken from them (a till's printer and
  // paper, and whether its screen hides amounts, belong to that till).
  bool deviceOnly = false;
};

const std::array<Definition, SettingsService::PreferenceCount>& definitions() {
  static const std::array<Definition, SettingsService::PreferenceCount> table{{
      {"is24Hour", Kind::TrueOnly, true, false},
      {"isPrivacyModeEnabled", Kind::TrueOnly, false, false, true},
      {"lowStockThreshold", Kind::Integer, 10, 10},
      {"summaryPeriod", Kind::Text, QStringLiteral("today"), QStringLiteral("today")},
      {"isFirstRun", Kind::FalseOnly, true, true},
      {"posSortOption", Kind::Text, QStringLiteral("name_asc"), QStringLiteral("name_asc")},
      {"a4FontSize", Kind::Decimal, 10.5, 10.5},
      {"allowNegativeStock", Kind::TrueOnly, false, false},
      {"pdfBoldFont", Kind::TrueOnly, false, false},
      {"showOutOfStockInPos", Kind::TrueOnly, false, false},
      {"showDeletedTransactions", Kind::TrueOnly, false, false},
      {"isFloatingCalculatorEnabled", Kind::TrueOnly, false, false},
      {"thermalReceiptFooter", Kind::Text, SettingsService::kDefaultReceiptFooter,
       SettingsService::kDefaultReceiptFooter},
      {"posLayoutMode", Kind::Text, QStringLiteral("grid3"), QStringLiteral("grid3")},
      {"selectedThermalPrinter", Kind::Text, QString(), QString(), true},
      {"thermalPaperSize", Kind::Integer, 80, 80, true},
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

QString formatAs(const DateTime& dateTime, const QString& pattern) {
  return QLocale::c().toString(dateTime.toQDateTime(), pattern);
}

}  // namespace

SettingsService::SettingsService(KeyValueStore& store, SharedSettingsService& shared, AuthService& auth,
                                 QObject* parent)
    : QObject(parent), m_store(store), m_shared(shared), m_auth(auth), m_signedInStore(auth.activeUserId()) {
  for (int preference = 0; preference < PreferenceCount; ++preference)
    m_values[preference] = definitions()[preference].initial;
  connect(&m_auth, &AuthService::accessChanged, this, &SettingsService::followStore);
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
  return formatAs(dateTime, is24Hour() ? QStringLiteral("yyyy/MM/dd HH:mm") : QStringLiteral("yyyy/MM/dd hh:mm AP"));
}

QString SettingsService::formatTime(const DateTime& dateTime) const {
  return formatAs(dateTime, is24Hour() ? QStringLiteral("HH:mm") : QStringLiteral("hh:mm AP"));
}

QString SettingsService::formatDateOnly(const DateTime& dateTime) const {
  return formatAs(dateTime, QStringLiteral("yyyy/MM/dd"));
}

void SettingsService::change(Preference preference, const QVariant& value) {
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
  if (m_signedInStore.isEmpty() || definitions()[preference].deviceOnly) co_return;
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
  bool sent = false;
  do {
    m_sendAgain[preference] = false;
    sent = co_await m_shared.saveSetting(key, m_store.value(key).toString());
    if (!self) co_return;
  } while (sent && m_sendAgain[preference]);
  m_sending[preference] = false;
  if (sent) setUnsent(preference, false);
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
  for (int index = 0; index < PreferenceCount; ++index) {
    const auto preference = Preference(index);
    const QString key = keyOf(preference);
    const int changes = m_changes[preference];
    const QVariant local = m_store.value(key);
    std::optional<QString> stored = local.isValid() ? std::optional(local.toString()) : std::nullopt;
    // A value the backend has not taken yet is newer than the backend's.
    if (!definitions()[preference].deviceOnly && !unsentKeys().contains(key)) {
      const std::optional<QString> remote = co_await m_shared.getSetting(key);
      if (!self) co_return;
      if (m_changes[preference] != changes) continue;  // changed meanwhile: the change stands
      if (remote && remote != stored) m_store.setValue(key, *remote);
      if (remote) stored = remote;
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
