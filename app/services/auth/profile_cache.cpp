/*
 * Keeps each account's profile in the preferences as signed text and hands it back only after
 * computing the signature again. read() first lets bindUnboundEntries() convert older entries,
 * then checks the signature and the account named inside the payload. write() and the conversion
 * both build their text with entryText(). All of them get the key from signingKey(), which reads
 * it from the credential store once, keeps it in memory, and also remembers when that store has
 * failed.
 */
#include "services/auth/profile_cache.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include "core/errors.h"
#include "core/logging.h"
#include "platform/key_value_store.h"

namespace {

// 256 bits, the length of a SHA-256 result; as Base64 text in the credential store this takes 44
// characters.
constexpr int kKeyBytes = 32;

QString entryKey(const QString& userId) {
  return QLatin1String(ProfileCache::kKeyPrefix) + userId;
}

}  // namespace

ProfileCache::ProfileCache(KeyValueStore* preferences, std::shared_ptr<CredentialStore> credentials)
    : m_preferences(preferences), m_credentials(std::move(credentials)) {}

QCoro::Task<std::optional<QJsonObject>> ProfileCache::read(QString userId) {
  if (!m_preferences) co_return std::nullopt;
  co_await bindUnboundEntries();
  if (!m_preferences->contains(entryKey(userId))) co_return std::nullopt;
  const QJsonObject entry =
      QJsonDocument::fromJson(m_preferences->value(entryKey(userId)).toString().toUtf8()).object();
  const QString payload = entry.value(QStringLiteral("payload")).toString();
  const QString hash = entry.value(QStringLiteral("hash")).toString();
  if (payload.isEmpty() || hash.isEmpty()) co_return std::nullopt;
  // Asks without creating: a key made now could not match a signature that already exists.
  const std::optional<QByteArray> key = co_await signingKey(false);
  // A store that does not answer leaves the entry for a later start; one that has no key cannot have signed it.
  if (!key && (!m_credentials || !m_credentialsAnswer)) co_return std::nullopt;
  const QJsonObject signedPayload = QJsonDocument::fromJson(payload.toUtf8()).object();
  // The signature is checked over the payload text exactly as stored, not over JSON written out
  // again, so key order or spacing cannot make a good entry fail. The account comparison is needed
  // besides it, since an entry copied from another account still carries a valid signature.
  if (!key || signatureOf(payload, *key) != hash ||
      signedPayload.value(QStringLiteral("account")).toString() != userId) {
    qCWarning(lcAuth).noquote() << "[AuthService]"
                                << "CACHE TAMPERING DETECTED FOR " + entryKey(userId) + "! Wiping data.";
    m_preferences->remove(entryKey(userId));
    co_return std::nullopt;
  }
  const QJsonValue profile = signedPayload.value(QStringLiteral("profile"));
  if (!profile.isObject()) co_return std::nullopt;
  co_return profile.toObject();
}

// The caller has checked that m_preferences is set. Converted entries are signed again because
// naming the account changes the payload.
QCoro::Task<void> ProfileCache::bindUnboundEntries() {
  if (m_preferences->value(QLatin1String(kBoundKey)).toBool()) co_return;
  const std::optional<QByteArray> key = co_await signingKey(false);
  // Without an answering credential store the entries cannot be checked: a later start binds them.
  if (!key && (!m_credentials || !m_credentialsAnswer)) co_return;
  if (!m_preferences) co_return;
  for (const QString& name : m_preferences->keys()) {
    // With an answering store that holds no key, every name is passed over, yet the flag below is
    // still set: nothing could have been signed, and read() removes such entries when it meets
    // them.
    if (!key || !name.startsWith(QLatin1String(kKeyPrefix))) continue;
    const QJsonObject entry = QJsonDocument::fromJson(m_preferences->value(name).toString().toUtf8()).object();
    const QString payload = entry.value(QStringLiteral("payload")).toString();
    const QJsonDocument profile = QJsonDocument::fromJson(payload.toUtf8());
    // One that fails its check is left for the reader, which removes it.
    if (signatureOf(payload, *key) != entry.value(QStringLiteral("hash")).toString() || !profile.isObject() ||
        profile.object().contains(QStringLiteral("account")))
      continue;
    // sizeof counts the terminating zero, hence the minus one: the prefix has 15 characters, so
    // "cached_profile_u1" gives "u1".
    m_preferences->setValue(name, entryText(name.mid(qsizetype(sizeof(kKeyPrefix)) - 1), profile.object(), *key));
  }
  // Set after the loop: if the run is cut short, the next one repeats it and skips the entries
  // that already name an account.
  m_preferences->setValue(QLatin1String(kBoundKey), true);
}

QCoro::Task<void> ProfileCache::write(QString userId, QJsonObject profile) {
  if (!m_preferences) co_return;
  // The one call that may create the key, since only a write has something new to sign.
  const std::optional<QByteArray> key = co_await signingKey(true);
  if (!key || !m_preferences) co_return;
  m_preferences->setValue(entryKey(userId), entryText(userId, profile, *key));
}

// The payload is nested as a string rather than as an object, so the signed characters come back
// unchanged when the entry is parsed.
QString ProfileCache::entryText(const QString& userId, const QJsonObject& profile, const QByteArray& key) {
  const QJsonObject named{{QStringLiteral("account"), userId}, {QStringLiteral("profile"), profile}};
  const QString payload = QString::fromUtf8(QJsonDocument(named).toJson(QJsonDocument::Compact));
  const QJsonObject entry{{QStringLiteral("payload"), payload}, {QStringLiteral("hash"), signatureOf(payload, key)}};
  return QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact));
}

void ProfileCache::removeAll() {
  if (!m_preferences) return;
  for (const QString& key : m_preferences->keys()) {
    // The kBoundKey flag does not begin with this prefix and therefore stays, so the conversion is
    // not run again.
    if (key.startsWith(QLatin1String(kKeyPrefix))) m_preferences->remove(key);
  }
}

QCoro::Task<std::optional<QByteArray>> ProfileCache::signingKey(bool create) {
  // One reader at a time, so two first writes cannot each make a key and leave entries signed by the loser.
  const AsyncMutex::Guard guard = co_await m_keyLock.lock();
  // GCC 12: copies in co_return.
  if (m_key || !m_credentials || !m_credentialsAnswer) co_return std::optional<QByteArray>(m_key);
  try {
    const std::optional<QString> stored = co_await m_credentials->read(QLatin1String(kSigningKeyName));
    if (stored && !stored->isEmpty()) {
      m_key = QByteArray::fromBase64(stored->toLatin1());
    } else if (create) {
      QByteArray key(kKeyBytes, Qt::Uninitialized);
      QRandomGenerator::system()->generate(key.begin(), key.end());
      // Stored before it is kept in m_key: if the write throws, no entry gets signed with a key
      // that the next start could not find.
      co_await m_credentials->write(QLatin1String(kSigningKeyName), QString::fromLatin1(key.toBase64()));
      m_key = key;
    }
  } catch (const CredentialStoreError& error) {
    // Holds for the life of this object: later calls return at the check above without asking the
    // store again.
    m_credentialsAnswer = false;
    qCWarning(lcAuth).noquote() << "[AuthService]"
                                << "no credential store answers (" + error.message() +
                                       "): the profile is not cached on this device";
  }
  co_return std::optional<QByteArray>(m_key);
}

QString ProfileCache::signatureOf(const QString& payload, const QByteArray& key) {
  return QString::fromLatin1(
      QMessageAuthenticationCode::hash(payload.toUtf8(), key, QCryptographicHash::Sha256).toHex());
}
